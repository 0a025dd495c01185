#pragma once
// A GoogleTest suite whose tests draw into one GlxTestWindow on the display in DISPLAY, made
// before the suite's first test and closed after its last.

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/glx_test_window.h"

class GlxWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_window = std::make_unique<GlxTestWindow>(); }
    static void TearDownTestSuite() { s_window.reset(); }

    static inline std::unique_ptr<GlxTestWindow> s_window;  // one suite's at a time
};
