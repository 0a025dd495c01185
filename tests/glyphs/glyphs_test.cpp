// Outline glyph lists built in a real OpenGL context and drawn into its back buffer.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/glyphs.h"
#include "tests/support/glx_test_window.h"

namespace {

// Builds one set of glyph lists for the suite and judges it by what it draws. Draw calls the lists
// for a string, takes the advance from the modelview matrix and finds the ink in the pixels it
// reads back. The tests share one context and the lists from kListBase up, so the context must be
// current whenever Draw runs. Requests that are meant to fail use base 2000, clear of the shared
// lists 1000 to 1254.
constexpr int kListBase = 1000;
constexpr int kWidth = 384;
constexpr int kHeight = 128;
// The window is therefore 384 / 64 = 6 em wide and 128 / 64 = 2 em high.
constexpr double kPixelsPerEm = 64.0;
constexpr int kBaselineRow = 32;  // rows of pixels below the baseline

struct Drawing {
    int inkPixels = 0;
    // The bounds start inverted so that the first ink pixel sets all four; a drawing without ink
    // keeps minX = 384 and maxX = -1.
    int minX = kWidth, maxX = -1, minY = kHeight, maxY = -1;  // ink bounds, pixels from bottom-left
    float advanceEm = 0;
    std::vector<unsigned char> pixels;  // one grey value a pixel, bottom row first
    // Does no range check: x and y must lie inside the window and pixels must be filled. Pixel (2,
    // 1) is at index 384 + 2 = 386.
    [[nodiscard]] bool Ink(int x, int y) const { return pixels[static_cast<size_t>(y * kWidth + x)] < 128; }
};

class GlyphListsTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        try {
            // A failure to start is caught and kept as a null pointer, so that SetUp can report it
            // for each test.
            s_gl = new GlxTestWindow(kWidth, kHeight, GlxTestWindow::Server::kPrivate);
        } catch (const std::runtime_error&) {
            s_gl = nullptr;
        }
        // Relies on the constructor leaving its context current. A count of 255 from code 0 covers
        // codes 0 to 254.
        if (s_gl != nullptr) s_built = platform::UseFontOutlines({}, 0, 255, kListBase);
    }
    static void TearDownTestSuite() {
        delete s_gl;
        s_gl = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_gl != nullptr) << "no X server or GLX context";
        // Makes each test independent of whether an earlier one released the context.
        s_gl->MakeCurrent();
        ASSERT_TRUE(s_built);
    }

    // Draws text in black on white from the left edge at the baseline row, one em = 64 pixels.
    static Drawing Draw(const std::string& text) {
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit is one em: x runs from 0 to 6 and y from -0.5 to 1.5, which puts the origin at
        // the left edge, 32 pixels up.
        glOrtho(0, kWidth / kPixelsPerEm, -kBaselineRow / kPixelsPerEm, (kHeight - kBaselineRow) / kPixelsPerEm, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        // The glyph lists move the matrix as they draw, so starting from identity makes the final
        // translation this text's advance alone.
        glLoadIdentity();
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3ub(0, 0, 0);
        glListBase(kListBase);
        // Each byte is added to the list base, so 'L' (76) calls list 1076. Unsigned bytes keep
        // 0xE9 at 233 where a signed char would be negative.
        glCallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());
        Drawing d;
        GLfloat modelView[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
        // OpenGL matrices are stored by column, so element 12 is the x translation, here in em.
        d.advanceEm = modelView[12];
        d.pixels.resize(kWidth * kHeight);
        // The buffers are never swapped here, so the drawing is still in the back buffer.
        glReadBuffer(GL_BACK);
        // Keeps rows unpadded whatever the width. At 384 the default alignment of 4 adds nothing,
        // but at 383 it would write past the end of the vector.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RED, GL_UNSIGNED_BYTE, d.pixels.data());
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (!d.Ink(x, y)) continue;
                ++d.inkPixels;
                d.minX = std::min(d.minX, x);
                d.maxX = std::max(d.maxX, x);
                d.minY = std::min(d.minY, y);
                d.maxY = std::max(d.maxY, y);
            }
        }
        return d;
    }

    static GlxTestWindow* s_gl;
    static bool s_built;
};
GlxTestWindow* GlyphListsTest::s_gl = nullptr;
bool GlyphListsTest::s_built = false;

TEST_F(GlyphListsTest, ListsExistForCodesUpTo254Only) {
    for (int code = 0; code <= 254; ++code) EXPECT_TRUE(glIsList(kListBase + code)) << code;
    EXPECT_FALSE(glIsList(kListBase + 255));
}

TEST_F(GlyphListsTest, CapitalLDrawsOnTheBaselineWithinOneEm) {
    const Drawing d = Draw("L");
    EXPECT_GT(d.inkPixels, 200);
    EXPECT_NEAR(d.minY, kBaselineRow, 1);                  // sits on the baseline
    EXPECT_LT(d.maxY, kBaselineRow + 0.8 * kPixelsPerEm);  // a capital is under 0.8 em high
    EXPECT_GT(d.advanceEm, 0.4f);
    EXPECT_LT(d.advanceEm, 0.8f);
    // Slanted ink may overhang the advance, here by up to 0.2 em, or 12.8 pixels.
    EXPECT_LT(d.maxX, d.advanceEm * kPixelsPerEm + 0.2 * kPixelsPerEm);
}

TEST_F(GlyphListsTest, ItalicStemLeansRight) {
    const Drawing d = Draw("l");
    // Mean x of the ink in one row, or -1 for a row without ink, which the assertions below catch.
    auto centreOfRow = [&](int y) {
        int sum = 0, n = 0;
        for (int x = 0; x < kWidth; ++x) {
            if (d.Ink(x, y)) sum += x, ++n;
        }
        return n > 0 ? static_cast<double>(sum) / n : -1.0;
    };
    // Two rows in from each end, away from the partly covered edge rows.
    const double bottom = centreOfRow(d.minY + 2);
    const double top = centreOfRow(d.maxY - 2);
    ASSERT_GE(bottom, 0);
    ASSERT_GE(top, 0);
    EXPECT_GT(top - bottom, 5.0);  // about 0.2 em of slant over 0.7 em of height
}

TEST_F(GlyphListsTest, CounterOfLetterOStaysEmpty) {
    const Drawing d = Draw("o");
    ASSERT_GT(d.inkPixels, 100);
    // The middle of the ink bounds falls in the letter's hole, and would be ink if the inner
    // contour were filled.
    EXPECT_FALSE(d.Ink((d.minX + d.maxX) / 2, (d.minY + d.maxY) / 2));
}

TEST_F(GlyphListsTest, LoadingTextAdvancesAFewEmAsTheSumOfItsGlyphs) {
    const std::string text = "Loading data...";
    // The text may run past the 6 em window; clipping doesn't matter, since the advance comes from
    // the matrix.
    const Drawing line = Draw(text);
    EXPECT_GT(line.advanceEm, 4.0f);
    EXPECT_LT(line.advanceEm, 9.0f);
    float sum = 0;
    for (char c : text) sum += Draw(std::string(1, c)).advanceEm;
    // Each character was measured from a fresh identity matrix, so equal totals mean no kerning
    // between neighbours.
    EXPECT_NEAR(line.advanceEm, sum, 1e-4);
}

TEST_F(GlyphListsTest, Byte255DrawsNothingAndDoesNotMove) {
    const Drawing plain = Draw("L");
    // Byte 255 calls list 1255, which was never built; glCallLists skips undefined lists.
    const Drawing with255 = Draw("L\xFF");
    EXPECT_EQ(with255.inkPixels, plain.inkPixels);
    EXPECT_FLOAT_EQ(with255.advanceEm, plain.advanceEm);
}

TEST_F(GlyphListsTest, ControlCodesDrawNothingAndDoNotMove) {
    // Unlike byte 255, these codes do have lists, so the lists themselves must neither draw nor
    // move.
    const Drawing d = Draw(std::string("\x01\t\n\r\x7F\x85", 6));
    EXPECT_EQ(d.inkPixels, 0);
    EXPECT_FLOAT_EQ(d.advanceEm, 0.0f);
}

TEST_F(GlyphListsTest, SpaceAndLatin1LettersAdvance) {
    const Drawing space = Draw(" ");
    EXPECT_EQ(space.inkPixels, 0);
    EXPECT_GT(space.advanceEm, 0.2f);
    const Drawing eAcute = Draw("\xE9");  // e with acute accent in Latin-1
    EXPECT_GT(eAcute.inkPixels, 100);
    EXPECT_GT(eAcute.maxY, Draw("e").maxY);  // the accent rises above the plain letter
}

TEST_F(GlyphListsTest, BadRequestsFail) {
    struct Case {
        const char* what;
        platform::OutlineFontRequest font;
        int first, count;
    };
    // The last three cases use the default font, so that only the range is wrong: 57 codes from
    // 200 run to 256, one past the largest byte.
    const Case cases[] = {
        {"no face name", {-20, 400, true, nullptr}, 0, 255},
        {"empty face name", {-20, 400, true, ""}, 0, 255},
        {"negative first", {}, -1, 10},
        {"no codes", {}, 0, 0},
        {"past code 255", {}, 200, 57},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(platform::UseFontOutlines(c.font, c.first, c.count, 2000)) << c.what;
    }
}

TEST_F(GlyphListsTest, FailsWhenNoFontIsInstalled) {
    const auto dir = std::filesystem::temp_directory_path() / ("glyphs_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto config = dir / "fonts.conf";
    // Names a cache folder but no font folder, so fontconfig finds no fonts. The temporary stream
    // closes the file at the end of the statement, before it is read.
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" << dir.string()
                          << "</cachedir></fontconfig>\n";
    const char* previous = std::getenv("FONTCONFIG_FILE");
    // Copied because setenv may invalidate the pointer getenv returned.
    const std::string saved = previous ? previous : "";
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
    // The result is checked only after the environment is restored. Fonts were already found in
    // the suite's set-up, so a configuration kept from then would make this call succeed.
    const bool built = platform::UseFontOutlines({}, 0, 255, 2000);
    if (previous) {
        setenv("FONTCONFIG_FILE", saved.c_str(), 1);
    } else {
        unsetenv("FONTCONFIG_FILE");
    }
    std::filesystem::remove_all(dir);
    EXPECT_FALSE(built);
}

TEST_F(GlyphListsTest, FailsWithoutACurrentContext) {
    s_gl->ReleaseCurrent();
    EXPECT_FALSE(platform::UseFontOutlines({}, 0, 255, 2000));
    s_gl->MakeCurrent();
}

}  // namespace
