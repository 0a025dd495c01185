// The profile file: round trip, missing and damaged files, unwritable places. The limits of its
// values, and profiles under hostile conditions, are tested in tests/hardening/bad_profile_test.cpp.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/profile.h"

namespace fs = std::filesystem;

namespace {

// Every test gets a new folder of its own, and XDG_CONFIG_HOME points the profile code at it.
// WriteFile and ReadFile ask ProfilePath() on each call, so they follow a test that changes the
// variable midway.
class Profile : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/palmcrest-profile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(dir);
    }
    void WriteFile(const std::string& bytes) {
        // Binary mode keeps the bytes as given, and opening replaces any earlier content. The
        // folder must exist already, since a stream does not create one.
        std::ofstream out(platform::ProfilePath(), std::ios::binary);
        out << bytes;
    }
    std::string ReadFile() {
        std::ifstream in(platform::ProfilePath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir;
};

TEST_F(Profile, LivesInTheConfigFolderUnderTheExecutableName) {
    EXPECT_EQ(platform::ProfilePath().parent_path(), dir);
    EXPECT_EQ(platform::ProfilePath().extension(), ".ini");
}

TEST_F(Profile, MissingFileReadsAsDefault) {
    EXPECT_EQ(platform::GetProfileString("mcInit", "mcClsName", "None"), "None");
}

TEST_F(Profile, RoundTripKeepsOtherEntries) {
    // The same key stands in two sections, and the one to change follows another entry. The text
    // expected below therefore shows that only the line in [mcInit] changes, in its place, and
    // that the comment and the order survive.
    WriteFile("; kept\n[Other]\nmcClsName=Elsewhere\n[mcInit]\nkeep=1\nmcClsName=Old\n");
    ASSERT_EQ(platform::WriteProfileString("mcInit", "mcClsName", "Palmcrest"), 1);
    EXPECT_EQ(platform::GetProfileString("mcInit", "mcClsName", "None"), "Palmcrest");
    EXPECT_EQ(platform::GetProfileString("MCINIT", "mcclsname", "None"), "Palmcrest") << "names ignore case";
    EXPECT_EQ(platform::GetProfileString("Other", "mcClsName", "None"), "Elsewhere");
    EXPECT_EQ(ReadFile(), "; kept\n[Other]\nmcClsName=Elsewhere\n[mcInit]\nkeep=1\nmcClsName=Palmcrest\n");
    // Nothing but the profile is left in the folder: the temporary file was renamed into place.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(Profile, FirstWriteCreatesFolderAndSection) {
    // Two levels are missing, so creating just the last folder would not be enough.
    const fs::path nested = dir / "deeper" / "config";
    setenv("XDG_CONFIG_HOME", nested.c_str(), 1);
    ASSERT_EQ(platform::WriteProfileString("mcInit", "mcClsName", "Palmcrest"), 1);
    EXPECT_EQ(ReadFile(), "[mcInit]\nmcClsName=Palmcrest\n");
}

TEST_F(Profile, DamagedFilesReadAsDefault) {
    const std::string damaged[] = {
        std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),  // binary
        "mcClsName=Palmcrest\n",                           // no section
        "[mcInit\nmcClsName=Palmcrest\n",                  // broken header
        "[mcInit]\nmcClsName Palmcrest\n",                 // no '='
        std::string(70 * 1024, 'x'),                       // far too large for a profile
    };
    for (const std::string& bytes : damaged) {
        WriteFile(bytes);
        EXPECT_EQ(platform::GetProfileString("mcInit", "mcClsName", "None"), "None");
    }
}

TEST_F(Profile, UnwritablePlaceFailsCleanly) {
    // A regular file where the folder should be: refused even for root.
    const fs::path blocker = dir / "blocker";
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before the path below it is tried.
    std::ofstream(blocker) << "not a folder";
    setenv("XDG_CONFIG_HOME", (blocker / "config").c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::WriteProfileString("mcInit", "mcClsName", "Palmcrest"), 0);
    // The failure has to show twice, as the 0 returned and as a message on stderr; reading
    // afterwards still falls back to the default.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot store the profile"), std::string::npos);
    EXPECT_EQ(platform::GetProfileString("mcInit", "mcClsName", "None"), "None");
}

TEST_F(Profile, RelativeConfigHomeIsIgnored) {
    setenv("XDG_CONFIG_HOME", "relative/path", 1);
    // HOME is copied into a string first, because the pointer from getenv may not outlive the
    // setenv that follows.
    const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    setenv("HOME", dir.c_str(), 1);
    // With the relative value passed over, the folder comes from HOME, which is the test's own
    // folder here, so the user's real one is not involved.
    EXPECT_EQ(platform::ProfilePath().parent_path(), dir / ".config");
    setenv("HOME", home.c_str(), 1);
}

}  // namespace
