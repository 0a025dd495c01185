// The profile under bad conditions: values too long or with control characters, files too
// large, a directory where the file should be, a configuration folder that cannot be written,
// links and files of other users at its name, no home folder, writes killed half-way.
// Reading always gives the stored value or the default; writing refuses with the program's
// own message on stderr and leaves what was there as it was.

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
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

fs::perms Mode(const fs::path& path) { return fs::symlink_status(path).permissions(); }

constexpr uid_t kStranger = 54321;      // a user id with no password entry
constexpr gid_t kPrivateGroup = 54329;  // a group no user has

// Runs check in a child process under a user id that has no password entry and no groups but
// gid (by default one of the same number); its exit status comes back (77: the id cannot be
// taken, as when not run as the superuser).
template <typename Check>
int AsStranger(uid_t uid, Check check, gid_t gid = static_cast<gid_t>(-1)) {
    if (gid == static_cast<gid_t>(-1)) gid = uid;
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(77);
        _exit(check());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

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

TEST_F(ProfileTest, AValueOver255BytesIsRefusedAndTheStoredOneKept) {
    ASSERT_TRUE(platform::WriteProfileString(kSection, kKey, "Palmcrest"));
    const std::string before = ReadAll(platform::ProfilePath());
    for (const std::size_t length : {std::size_t{256}, std::size_t{300}, std::size_t{100000}}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(platform::WriteProfileString(kSection, kKey, std::string(length, 'x'))) << length;
        EXPECT_NE(testing::internal::GetCapturedStderr().find(kMessage), std::string::npos);
    }
    EXPECT_EQ(ReadAll(platform::ProfilePath()), before);
    EXPECT_EQ(Read(), "Palmcrest");
    EXPECT_EQ(Strays(), 0);
}

TEST_F(ProfileTest, AValueWithAControlCharacterIsRefusedAndTheStoredOneKept) {
    ASSERT_TRUE(platform::WriteProfileString(kSection, kKey, "Palmcrest"));
    const std::string before = ReadAll(platform::ProfilePath());
    for (const std::string& value : {std::string("Palm\ncrest"), std::string("Palm\rcrest"), std::string("Palm\tcrest"),
                                     std::string("Palm\x01"
                                                 "crest"),
                                     std::string("Palm\x7f"), std::string("Palm\0crest", 10)}) {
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
        {"control character",
         "[mcInit]\nmcClsName=Palm\x01"
         "crest\n",
         "Palm"},
        {"escape sequence", "[mcInit]\nmcClsName=\x1b[2JPalmcrest\n", ""},
        {"carriage return line ends", "[mcInit]\r\nmcClsName=Palmcrest\r\n", "Palmcrest"},
        {"blanks around the '=' and a control character",
         "[mcInit]\r\nmcClsName = Palm\x01"
         "crest \r\n",
         "Palm"},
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

// What the user put in the profile survives a write: every line the program does not change
// comes back as it was, and a file it cannot read whole, or one made read-only, is left as it is
// with one line saying why.
TEST_F(ProfileTest, TheUsersProfileIsNeverLost) {
    using namespace std::string_literals;
    const std::string others = "; notes\n[Other]\nkeep=1\nnot a key line\n[Third]\nx = y\n";
    const std::string tenMegabytes = others + "[Big]\n" + std::string(10 * 1024 * 1024, 'b') + "\n";
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        const char* name;
        std::string file;
        fs::perms mode;
        std::string readBefore;  // what the program reads from the file
        std::string after;       // the file after the write; empty: left as it was
        const char* said;        // the reason given when it is left as it was
    };
    const fs::perms rw = fs::perms::owner_read | fs::perms::owner_write;
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const Case cases[] = {
        {"lines it does not know", others + "[mcInit]\n?? junk\nmcClsName=Old\nlater=2", rw, "Old",
         others + "[mcInit]\n?? junk\nmcClsName=Palmcrest\nlater=2\n", nullptr},
        {"a byte-order mark", bom + "[mcInit]\nmcClsName=Old\n" + others, rw, "Old",
         bom + "[mcInit]\nmcClsName=Palmcrest\n" + others, nullptr},
        {"a byte-order mark before another section", bom + others, rw, "None",
         bom + others + "[mcInit]\nmcClsName=Palmcrest\n", nullptr},
        {"10 MB", tenMegabytes, rw, "None", "", "larger than 64 KB"},
        {"one NUL byte", others + "[mcInit]\nmcClsName=Old\nnote=a\0b\n"s, rw, "None", "", "NUL byte"},
        {"read-only", others + "[mcInit]\nmcClsName=Old\n", readOnly, "Old", "", "read-only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(platform::ProfilePath());
        WriteAll(platform::ProfilePath(), c.file);
        fs::permissions(platform::ProfilePath(), c.mode);
        EXPECT_EQ(Read(), c.readBefore);
        testing::internal::CaptureStderr();
        const bool written = platform::WriteProfileString(kSection, kKey, "Palmcrest") != 0;
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string now = ReadAll(platform::ProfilePath());
        if (c.after.empty()) {
            EXPECT_FALSE(written);
            EXPECT_TRUE(now == c.file) << "the profile was changed: " << now.size() << " bytes, " << now.substr(0, 200);
            EXPECT_NE(said.find(kMessage), std::string::npos) << said;
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        } else {
            EXPECT_TRUE(written) << said;
            EXPECT_EQ(now, c.after);
            EXPECT_EQ(Read(), "Palmcrest");
        }
        EXPECT_EQ(Mode(platform::ProfilePath()), c.mode);
        EXPECT_EQ(Strays(), 0);
    }
}

// The configuration folder the program makes is its owner's alone, whatever the umask; under
// a umask of 000 it used to be made open to all and then refused as such.
TEST_F(ProfileTest, TheFolderItMakesIsTheUsersAloneWhateverTheUmask) {
    for (const mode_t mask : {mode_t{0000}, mode_t{0002}, mode_t{0022}, mode_t{0077}}) {
        SCOPED_TRACE(mask);
        const fs::path made = m_root / ("umask" + std::to_string(mask));
        setenv("XDG_CONFIG_HOME", (made / "config").c_str(), 1);
        const mode_t before = umask(mask);
        const bool written = platform::WriteProfileString(kSection, kKey, "Palmcrest") != 0;
        umask(before);
        EXPECT_TRUE(written);
        EXPECT_EQ(Read(), "Palmcrest");
        EXPECT_EQ(Mode(made), fs::perms::owner_all);
        EXPECT_EQ(Mode(made / "config"), fs::perms::owner_all);
    }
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
    // The profile is the child's own: a file of another user's is not read.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(platform::ProfilePath().c_str(), 65534, 65534), 0);
    }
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
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1: the write was not refused, 2: the value was not read, 3: no unprivileged user";
    EXPECT_EQ(ReadAll(platform::ProfilePath()), before);
    EXPECT_EQ(Strays(), 0);
}

// A link at the profile's name (a dotfiles repository) stays a link: its target is updated in
// place and keeps its permissions; a new profile is the user's alone.
TEST_F(ProfileTest, ALinkIsWrittenThroughToItsTargetWhichKeepsItsMode) {
    const fs::path dotfiles = m_root / "dotfiles";
    fs::create_directories(dotfiles);
    WriteAll(dotfiles / "palmcrest.ini", "; mine\n[Other]\nkeep=1\n");
    fs::permissions(dotfiles / "palmcrest.ini", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(dotfiles / "palmcrest.ini", platform::ProfilePath());
    ASSERT_TRUE(platform::WriteProfileString(kSection, kKey, "Palmcrest"));
    EXPECT_TRUE(fs::is_symlink(platform::ProfilePath())) << "the link was replaced by a copy";
    EXPECT_EQ(ReadAll(dotfiles / "palmcrest.ini"), "; mine\n[Other]\nkeep=1\n[mcInit]\nmcClsName=Palmcrest\n");
    EXPECT_EQ(Mode(dotfiles / "palmcrest.ini"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Read(), "Palmcrest");

    fs::remove(platform::ProfilePath());
    ASSERT_TRUE(platform::WriteProfileString(kSection, kKey, "Palmcrest"));
    EXPECT_EQ(Mode(platform::ProfilePath()), fs::perms::owner_read | fs::perms::owner_write);

    // A folder the user's own group may write (a umask of 002) still holds the profile.
    fs::permissions(m_config, fs::perms::group_write, fs::perm_options::add);
    EXPECT_TRUE(platform::WriteProfileString(kSection, kKey, "Again"));
    EXPECT_EQ(Read(), "Again");
}

// Another user's link or file at the profile's name: nothing of what it leads to is read or
// copied into a file others can read, and the file it points to is left alone.
TEST_F(ProfileTest, WhatOthersPutAtTheProfilesNameIsNeitherReadNorCopied) {
    const fs::path secret = m_root / "secret";
    WriteAll(secret, "[mcInit]\nmcClsName=Palmcrest\npassword=hunter2\n");
    fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);

    // A folder everyone may write, as /tmp is, with a link planted in it.
    fs::permissions(m_config, fs::perms::all | fs::perms::sticky_bit);
    fs::create_symlink(secret, platform::ProfilePath());
    EXPECT_EQ(Read(), "None");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(platform::WriteProfileString(kSection, kKey, "Palmcrest"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find(kMessage), std::string::npos);
    EXPECT_TRUE(fs::is_symlink(platform::ProfilePath()));
    EXPECT_EQ(ReadAll(secret), "[mcInit]\nmcClsName=Palmcrest\npassword=hunter2\n");
    EXPECT_EQ(Mode(secret), fs::perms::owner_read | fs::perms::owner_write);
    fs::remove(platform::ProfilePath());
    fs::permissions(m_config, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);

    // A readable file of another user's in the user's own folder: replaced, not carried over.
    if (geteuid() != 0) GTEST_SKIP() << "only the superuser can give a file to another user";
    WriteAll(platform::ProfilePath(), "[mcInit]\nmcClsName=Theirs\npassword=hunter2\n");
    ASSERT_EQ(chown(platform::ProfilePath().c_str(), 54321, 54321), 0);
    EXPECT_EQ(Read(), "None");
    ASSERT_TRUE(platform::WriteProfileString(kSection, kKey, "Palmcrest"));
    EXPECT_EQ(ReadAll(platform::ProfilePath()), "[mcInit]\nmcClsName=Palmcrest\n");
    EXPECT_EQ(Mode(platform::ProfilePath()), fs::perms::owner_read | fs::perms::owner_write);
}

// A group shared by several users as their primary group (a set-up the system allows) with a
// umask of 002: any member may plant a link at the profile's name in the user's folders. The
// write is refused and the file the link leads to left byte for byte; with a group of the
// user's alone the same folders are the user's and the profile is written through the link.
TEST_F(ProfileTest, ALinkPlantedByAGroupMemberLeavesItsTargetAlone) {
    if (geteuid() != 0) GTEST_SKIP() << "needs the superuser to run as a user of a shared group";
    gid_t shared = static_cast<gid_t>(-1);
    setpwent();
    while (const passwd* pw = getpwent()) {
        if (pw->pw_uid != 0 && pw->pw_uid != kStranger) {
            shared = pw->pw_gid;  // that user's primary group: another member besides the stranger
            break;
        }
    }
    endpwent();
    if (shared == static_cast<gid_t>(-1)) GTEST_SKIP() << "no other user to share a group with";
    const fs::path home = m_root / "home";
    std::string thesis;
    for (int i = 0; thesis.size() < 20000; ++i) thesis += "Chapter " + std::to_string(i) + ": tides and palms.\n";
    const struct {
        const char* name;
        gid_t group;
        bool written;
    } cases[] = {{"a shared primary group", shared, false}, {"a group of the user's alone", kPrivateGroup, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home);
        fs::create_directories(home / ".config");
        WriteAll(home / "thesis.txt", thesis);
        for (const fs::path& path : {home, home / ".config", home / "thesis.txt"})
            ASSERT_EQ(chown(path.c_str(), kStranger, c.group), 0);
        // What a umask of 002 makes.
        fs::permissions(home, fs::perms::all & ~fs::perms::others_write);
        fs::permissions(home / ".config", fs::perms::all & ~fs::perms::others_write);
        fs::permissions(home / "thesis.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                                 fs::perms::group_write | fs::perms::others_read);
        fs::permissions(m_root, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        // The group member's link, ~/.config/palmcrest.ini -> ~/thesis.txt.
        const fs::path link = home / ".config" / platform::ProfilePath().filename();
        fs::create_symlink(home / "thesis.txt", link);
        const int status = AsStranger(
            kStranger,
            [&home] {
                setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
                testing::internal::CaptureStderr();
                const bool written = platform::WriteProfileString(kSection, kKey, "Palmcrest") != 0;
                const std::string said = testing::internal::GetCapturedStderr();
                if (written) return 10;
                return said.find(kMessage) != std::string::npos ? 11 : 12;
            },
            c.group);
        ASSERT_NE(status, 77);
        EXPECT_EQ(status, c.written ? 10 : 11) << "10: written, 11: refused with the message, 12: refused silently";
        EXPECT_TRUE(fs::is_symlink(link));
        if (c.written) {
            EXPECT_TRUE(ReadAll(home / "thesis.txt") == thesis + "[mcInit]\nmcClsName=Palmcrest\n");
        } else {
            EXPECT_TRUE(ReadAll(home / "thesis.txt") == thesis) << "the link's target was changed";
        }
    }
}

// The superuser's profile as a link to another user's file: not replaced (it would become the
// superuser's, with the profile for its content), wherever that file lies.
TEST_F(ProfileTest, TheSuperusersLinkToAnotherUsersFileLeavesItAlone) {
    if (geteuid() != 0) GTEST_SKIP() << "only the superuser can give a file to another user";
    const fs::path mine = m_root / "mine";      // a folder of the superuser's
    const fs::path theirs = m_root / "theirs";  // a folder of the other user's
    for (const fs::path& folder : {mine, theirs}) fs::create_directories(folder);
    fs::permissions(mine, fs::perms::owner_all);
    ASSERT_EQ(chown(theirs.c_str(), kStranger, kStranger), 0);
    fs::permissions(theirs, fs::perms::owner_all);
    const std::string secret = "[mcInit]\nmcClsName=Theirs\npassword=hunter2\n";
    for (const fs::path& target : {mine / "their-notes", theirs / "notes"}) {
        SCOPED_TRACE(target.string());
        WriteAll(target, secret);
        ASSERT_EQ(chown(target.c_str(), kStranger, kStranger), 0);
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
        fs::remove(platform::ProfilePath());
        fs::create_symlink(target, platform::ProfilePath());
        EXPECT_EQ(Read(), "None") << "another user's file was read";
        testing::internal::CaptureStderr();
        EXPECT_FALSE(platform::WriteProfileString(kSection, kKey, "Palmcrest"));
        EXPECT_NE(testing::internal::GetCapturedStderr().find(kMessage), std::string::npos);
        struct stat info {};
        ASSERT_EQ(lstat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, kStranger) << "the file was given to the superuser";
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        EXPECT_EQ(ReadAll(target), secret);
        EXPECT_EQ(Strays(), 0);
    }
}

// A user with no home (no HOME, no XDG_CONFIG_HOME, no password entry) has no profile: never
// one in a shared folder. Said once; the program goes on with the defaults.
TEST_F(ProfileTest, WithoutAHomeThereIsNoProfileAndNoSharedFolderIsUsed) {
    const std::string exe = fs::read_symlink("/proc/self/exe").filename().string();
    const fs::path shared = fs::path("/tmp/.config") / (exe + ".ini");
    ASSERT_FALSE(fs::exists(shared)) << "left over from an earlier run: " << shared;
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    const int status = AsStranger(54321, [] {
        testing::internal::CaptureStderr();
        const bool refused = platform::WriteProfileString(kSection, kKey, "Palmcrest") == 0;
        const bool defaulted = Read() == "None" && platform::WriteProfileString(kSection, kKey, "Palmcrest") == 0;
        const std::string said = testing::internal::GetCapturedStderr();
        const std::size_t first = said.find("no home folder");
        const bool once = first != std::string::npos && said.find("no home folder", first + 1) == std::string::npos;
        return refused && defaulted ? (once ? 0 : 2) : 1;
    });
    if (status == 77) GTEST_SKIP() << "no other user id can be taken (not the superuser)";
    EXPECT_EQ(status, 0) << "1: a profile was written or read, 2: not said exactly once";
    EXPECT_FALSE(fs::exists(shared)) << "the profile went to a shared folder";
    std::error_code ignored;
    fs::remove(shared, ignored);
}

// A write killed before its rename leaves name.ini.XXXXXX behind; a later write removes the
// user's old ones and leaves a fresh one (another copy may be writing it) and other files alone.
TEST_F(ProfileTest, StaleTemporaryFilesAreRemovedByTheNextWrite) {
    const std::string base = platform::ProfilePath().string();
    for (const char* suffix : {".aB3xYz", ".q0q0q0", ".fresh1"}) WriteAll(base + suffix, "[mcInit]\n");
    WriteAll(m_config / "notes.ini.aB3xYz", "kept\n");
    WriteAll(base + ".toolong1", "kept\n");
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    for (const std::string& name :
         {base + ".aB3xYz", base + ".q0q0q0", (m_config / "notes.ini.aB3xYz").string(), base + ".toolong1"}) {
        fs::last_write_time(name, old);
    }
    ASSERT_TRUE(platform::WriteProfileString(kSection, kKey, "Palmcrest"));
    EXPECT_FALSE(fs::exists(base + ".aB3xYz"));
    EXPECT_FALSE(fs::exists(base + ".q0q0q0"));
    EXPECT_TRUE(fs::exists(base + ".fresh1"));
    EXPECT_TRUE(fs::exists(m_config / "notes.ini.aB3xYz"));
    EXPECT_TRUE(fs::exists(base + ".toolong1"));
}

// Writes killed at any moment leave the profile wholly old or wholly new, never half of it.
TEST_F(ProfileTest, AWriteKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
    const std::string longValue(200, 'L');
    ASSERT_TRUE(platform::WriteProfileString(kSection, kKey, "short"));
    const std::string shortText = ReadAll(platform::ProfilePath());
    ASSERT_TRUE(platform::WriteProfileString(kSection, kKey, longValue));
    const std::string longText = ReadAll(platform::ProfilePath());
    unsigned seed = 25;
    for (int kill = 0; kill < 150; ++kill) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i)
                platform::WriteProfileString(kSection, kKey, i % 2 == 0 ? "short" : longValue.c_str());
        }
        usleep(200 + rand_r(&seed) % 3000);
        ::kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        const std::string now = ReadAll(platform::ProfilePath());
        ASSERT_TRUE(now == shortText || now == longText) << "after kill " << kill << ": " << now;
    }
}

// Section and key names match without regard to case in every locale, a Turkish one too, in
// which the C library folds 'I' to a dotless i.
TEST_F(ProfileTest, NamesMatchWithoutRegardToCaseInATurkishLocale) {
    const fs::path locales = m_root / "locales";
    const std::string make =
        "localedef -i tr_TR -f ISO-8859-9 " + (locales / "tr_TR.ISO-8859-9").string() + " >/dev/null 2>&1";
    fs::create_directories(locales);
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "localedef cannot make a Turkish locale";
    setenv("LOCPATH", locales.c_str(), 1);
    const std::string before = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "tr_TR.ISO-8859-9") == nullptr) GTEST_SKIP() << "the Turkish locale does not load";
    WriteAll(platform::ProfilePath(), "[MCINIT]\nMCCLSNAME=Palmcrest\n");
    const std::string read = Read();
    std::setlocale(LC_ALL, before.c_str());
    unsetenv("LOCPATH");
    EXPECT_EQ(read, "Palmcrest");
}

}  // namespace
