// The profile under bad conditions: values too long or with control characters, files too
// large, a directory where the file should be, a configuration folder that cannot be written.
// Reading always gives the stored value or the default; writing refuses with the program's
// own message on stderr and leaves what was there as it was.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/profile.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kSection = "mcInit";
constexpr const char* kKey = "mcClsName";
constexpr const char* kMessage = "cannot store the profile in";

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string Read() { return platform::GetProfileString(kSection, kKey, "None"); }

// Every test has a configuration folder of its own.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/palmcrest-profile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        m_config = m_root / "config";
        fs::create_directories(m_config);
        setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(m_config, fs::perms::owner_all, ignored);
        fs::remove_all(m_root, ignored);
    }
    // What is in the configuration folder besides the profile (a temporary file left behind).
    int Strays() const {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(m_config))
            if (entry.path() != platform::ProfilePath()) ++count;
        return count;
    }

    fs::path m_root;
    fs::path m_config;
};

TEST_F(ProfileTest, AValueOf100000BytesIsRefusedAndTheStoredOneKept) {
    ASSERT_TRUE(platform::WriteProfileString(kSection, kKey, "Palmcrest"));
    const std::string before = ReadAll(platform::ProfilePath());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(platform::WriteProfileString(kSection, kKey, std::string(100000, 'x')));
    EXPECT_NE(testing::internal::GetCapturedStderr().find(kMessage), std::string::npos);
    EXPECT_EQ(ReadAll(platform::ProfilePath()), before);
    EXPECT_EQ(Read(), "Palmcrest");
    EXPECT_EQ(Strays(), 0);
}

TEST_F(ProfileTest, AValueWithAControlCharacterIsRefusedAndTheStoredOneKept) {
    ASSERT_TRUE(platform::WriteProfileString(kSection, kKey, "Palmcrest"));
    const std::string before = ReadAll(platform::ProfilePath());
    for (const std::string& value : {std::string("Palm\ncrest"), std::string("Palm\rcrest"), std::string("Palm\tcrest"),
                                    std::string("Palm\x01" "crest"), std::string("Palm\x7f"),
                                    std::string("Palm\0crest", 10)}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(platform::WriteProfileString(kSection, kKey, value));
        EXPECT_NE(testing::internal::GetCapturedStderr().find(kMessage), std::string::npos);
    }
    EXPECT_EQ(ReadAll(platform::ProfilePath()), before);
    EXPECT_EQ(Read(), "Palmcrest");
}

TEST_F(ProfileTest, AStoredValueIsReadUpToItsFirstControlCharacterAndAtMost255Bytes) {
    struct Case {
        const char* name;
        std::string file;
        std::string expected;
    };
    const Case cases[] = {
        {"control character", "[mcInit]\nmcClsName=Palm\x01" "crest\n", "Palm"},
        {"escape sequence", "[mcInit]\nmcClsName=\x1b[2JPalmcrest\n", ""},
        {"carriage return line ends", "[mcInit]\r\nmcClsName=Palmcrest\r\n", "Palmcrest"},
        {"300 bytes", "[mcInit]\nmcClsName=" + std::string(300, 'v') + "\n", std::string(255, 'v')},
        {"a NUL byte: not a profile of ours", std::string("[mcInit]\nmcClsName=Palm\0crest\n", 29), "None"},
        {"100,000-byte value: too large a file", "[mcInit]\nmcClsName=" + std::string(100000, 'v') + "\n", "None"},
        {"binary junk", std::string("\xff\xfe[\x80]=\x01\n==\n[", 13), "None"},
    };
    for (const Case& c : cases) {
        WriteAll(platform::ProfilePath(), c.file);
        EXPECT_EQ(Read(), c.expected) << c.name;
    }
}

TEST_F(ProfileTest, AfterAFileTooLargeToReadTheClassNameCanStillBeStored) {
    WriteAll(platform::ProfilePath(), "[mcInit]\nmcClsName=" + std::string(100000, 'v') + "\n");
    ASSERT_EQ(Read(), "None");
    EXPECT_TRUE(platform::WriteProfileString(kSection, kKey, "Palmcrest"));
    EXPECT_EQ(Read(), "Palmcrest");
}

TEST_F(ProfileTest, AnIniThatIsADirectoryReadsAsTheDefaultAndIsNotReplaced) {
    fs::create_directories(platform::ProfilePath() / "inside");
    EXPECT_EQ(Read(), "None");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(platform::WriteProfileString(kSection, kKey, "Palmcrest"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find(kMessage), std::string::npos);
    EXPECT_TRUE(fs::is_directory(platform::ProfilePath() / "inside"));
    EXPECT_EQ(Strays(), 0) << "a temporary file was left behind";
}

TEST_F(ProfileTest, AConfigurationHomeThatIsAFileIsRefused) {
    WriteAll(m_root / "plain-file", "not a folder\n");
    setenv("XDG_CONFIG_HOME", (m_root / "plain-file").c_str(), 1);
    EXPECT_EQ(Read(), "None");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(platform::WriteProfileString(kSection, kKey, "Palmcrest"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find(kMessage), std::string::npos);
    EXPECT_EQ(ReadAll(m_root / "plain-file"), "not a folder\n");
}

// A folder this process may not write. Permissions do not bind the superuser, so as root the
// checks run in a child process that has given its privileges up.
TEST_F(ProfileTest, AReadOnlyConfigurationHomeIsRefusedAndReadsTheStoredValue) {
    ASSERT_TRUE(platform::WriteProfileString(kSection, kKey, "Palmcrest"));
    const std::string before = ReadAll(platform::ProfilePath());
    fs::permissions(m_root, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(platform::ProfilePath(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(m_config, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        const bool refused = platform::WriteProfileString(kSection, kKey, "Other") == 0;
        const bool readable = Read() == "Palmcrest";
        _exit(refused ? (readable ? 0 : 2) : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write was not refused, 2: the value was not read, 3: no unprivileged user";
    EXPECT_EQ(ReadAll(platform::ProfilePath()), before);
    EXPECT_EQ(Strays(), 0);
}

}  // namespace
