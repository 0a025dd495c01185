// Opening an address hands it to xdg-open as one argument, through no shell, and says why when
// it cannot.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/shell.h"

namespace fs = std::filesystem;

// A fake xdg-open placed first in PATH records its arguments, and the test compares the record
// with the address.
TEST(ShellOpen, AddressIsOneArgumentAndNeverShellText) {
    char pattern[] = "/tmp/palmcrest-shell-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    const fs::path record = dir / "arguments";
    {
        // A stand-in xdg-open that records each argument on a line of its own.
        std::ofstream script(dir / "xdg-open");
        // The quoted "$@" keeps each argument whole, so an address that had been split would show
        // up as several lines.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << record.string() << "'; done\n";
    }
    chmod((dir / "xdg-open").c_str(), 0755);
    const std::string oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);

    // A shell would split this at the blank, run touch after the semicolon and expand the
    // backquotes and $(id). As a plain argument it stays text, and the file pwned never appears.
    const std::string address = "http://example.invalid/a b;touch " + (dir / "pwned").string() + "`id`$(id)";
    platform::ShellOpen(address);
    // The handler runs as a separate process, so its record is polled for: up to 200 times 10 ms,
    // about two seconds.
    for (int i = 0; i < 200 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    setenv("PATH", oldPath.c_str(), 1);

    std::ifstream in(record);
    std::string line;
    ASSERT_TRUE(std::getline(in, line)) << "xdg-open was not started";
    EXPECT_EQ(line, address);
    EXPECT_FALSE(std::getline(in, line)) << "the address was split into more arguments";
    EXPECT_FALSE(fs::exists(dir / "pwned")) << "the address reached a shell";
    fs::remove_all(dir);
}

TEST(ShellOpen, MissingHandlerIsSaidOnStandardError) {
    const std::string oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    // With no existing folder in PATH the lookup fails even where xdg-open is installed.
    setenv("PATH", "/nonexistent", 1);
    testing::internal::CaptureStderr();
    platform::ShellOpen("http://example.invalid/");  // returns, and says why nothing opens
    const std::string said = testing::internal::GetCapturedStderr();
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_NE(said.find("cannot open http://example.invalid/: xdg-open is not installed"), std::string::npos) << said;
}
