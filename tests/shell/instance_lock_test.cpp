// The single-instance lock: one per user and X display, however the display is spelt, kept
// where no other user can reach it, and free again once its holder has ended.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/instance_lock.h"
#include "tests/support/xvfb_server.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kStranger = 54321;  // a user id with no password entry

// A process of its own per copy: the lock is held for the life of the process. The copy runs
// setup (environment, user) and then reports through its exit status whether it got the lock
// (0) or not (1); a copy told to hold it waits, lock in hand, until it is killed.
class Copy {
public:
    Copy(std::function<bool()> setup, bool hold) {
        int ready[2];
        if (pipe(ready) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            close(ready[0]);
            if (!setup()) _exit(77);
            const bool got = platform::AcquireInstanceLock();
            if (write(ready[1], got ? "1" : "0", 1) != 1) _exit(3);
            if (hold) pause();
            _exit(got ? 0 : 1);
        }
        close(ready[1]);
        char answer = 0;
        m_ready = read(ready[0], &answer, 1) == 1;
        m_got = answer == '1';
        close(ready[0]);
    }
    ~Copy() { End(); }
    bool Ready() const { return m_ready; }
    bool Got() const { return m_got; }
    void End() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
    bool m_got = false;
};

bool BecomeStranger() { return setgroups(0, nullptr) == 0 && setgid(kStranger) == 0 && setuid(kStranger) == 0; }

class InstanceLock : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/palmcrest-lock-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        chmod(m_root.c_str(), 0711);  // other users' copies pass through to folders of their own
        m_runtime = m_root / "runtime";
        m_home = m_root / "home";
        fs::create_directories(m_runtime);
        fs::create_directories(m_home);
        chmod(m_runtime.c_str(), 0700);
        chmod(m_home.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
        setenv("HOME", m_home.c_str(), 1);
        unsetenv("XDG_CACHE_HOME");
        setenv("DISPLAY", ":87", 1);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    // Runs copies as the stranger in folders of theirs, or skips (the caller then returns:
    // a skip in a helper ends only the helper).
    void MakeFoldersTheStrangers() {
        if (geteuid() != 0) GTEST_SKIP() << "needs the superuser to run copies as another user";
        ASSERT_EQ(chown(m_runtime.c_str(), kStranger, kStranger), 0);
        ASSERT_EQ(chown(m_home.c_str(), kStranger, kStranger), 0);
    }

    fs::path m_root;
    fs::path m_runtime;
    fs::path m_home;
};

TEST(DisplayKey, NamesTheServerNotTheSpelling) {
    const struct {
        const char* display;
        const char* key;
    } cases[] = {
        {":87", ":87"},
        {":87.0", ":87"},
        {":87.3", ":87"},
        {"unix:87", ":87"},
        {"unix:87.1", ":87"},
        {"unix/:87", ":87"},
        {":087", ":87"},
        {"localhost:10.0", "localhost:10"},
        {"tcp/far:3", "far:3"},
        {"far:3.0", "far:3"},
        {"", ""},
        {"87", ""},
        {":", ""},
        {":x", ""},
        {":1a", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::DisplayKey(c.display), c.key) << c.display;
}

// Every spelling Xlib connects with names one display: the key comes from the connection.
// ":+97" used to give no key at all (and no lock) although Xlib reached :97 with it.
TEST(ConnectionDisplayKey, OneKeyForEverySpellingXlibConnectsWith) {
    XvfbServer server;
    ASSERT_FALSE(server.DisplayName().empty()) << "Xvfb did not start";
    const std::string number = server.DisplayName().substr(1);
    const std::string spellings[] = {
        ":" + number,          ":+" + number,           ":0" + number,     ":" + number + ".0",
        "unix:" + number,      "unix:" + number + ".0", "unix/:" + number, ":00" + number + ".0",
        "localhost:" + number,  // connects only when the server listens on TCP (this one does not)
    };
    int connected = 0;
    for (const std::string& spelling : spellings) {
        Display* display = XOpenDisplay(spelling.c_str());
        if (display == nullptr) {
            EXPECT_EQ(spelling.rfind("localhost:", 0), 0u) << spelling << " did not connect";
            continue;
        }
        ++connected;
        EXPECT_EQ(platform::ConnectionDisplayKey(ConnectionNumber(display)), ":" + number) << spelling;
        XCloseDisplay(display);
    }
    EXPECT_GE(connected, 8);
    EXPECT_EQ(platform::ConnectionDisplayKey(-1), "");
    EXPECT_EQ(platform::ConnectionDisplayKey(STDIN_FILENO), "");  // not a socket
}

TEST_F(InstanceLock, OneCopyPerDisplayHoweverItIsSpeltAndFreeOnceItsHolderEnds) {
    Copy first([] { return setenv("DISPLAY", ":87", 1) == 0; }, true);
    ASSERT_TRUE(first.Ready() && first.Got());
    for (const char* spelling : {":87.0", "unix:87"}) {
        Copy second([spelling] { return setenv("DISPLAY", spelling, 1) == 0; }, false);
        ASSERT_TRUE(second.Ready());
        EXPECT_FALSE(second.Got()) << spelling << " took the lock of :87";
    }
    Copy elsewhere([] { return setenv("DISPLAY", ":88", 1) == 0; }, false);
    EXPECT_TRUE(elsewhere.Got()) << "another display shares the lock";
    first.End();
    Copy after([] { return setenv("DISPLAY", ":87.0", 1) == 0; }, false);
    EXPECT_TRUE(after.Got()) << "the lock stayed taken after its holder ended";
}

// Without a runtime folder, the lock used to be a file of a predictable name in /tmp, where
// another user could create it first and hold it.
TEST_F(InstanceLock, AnotherUsersLockFileInASharedFolderDoesNotStopTheProgram) {
    if (geteuid() != 0) GTEST_SKIP() << "needs the superuser to run a copy as another user";
    unsetenv("XDG_RUNTIME_DIR");
    const std::string exe = fs::read_symlink("/proc/self/exe").filename().string();
    const std::string uid = std::to_string(getuid());
    const fs::path planted[] = {fs::path("/tmp") / (exe + "-" + uid + "-:87.lock"),
                                m_runtime / (exe + "-" + uid + "-:87.lock")};
    // The stranger's files, made and locked in the stranger's name (one in the user's own
    // runtime folder too, where a file not the user's own is not used either).
    Copy attacker(
        [&planted] {
            for (const fs::path& path : planted) {
                const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0666);
                if (fd < 0 || fchmod(fd, 0666) != 0 || fchown(fd, kStranger, kStranger) != 0 ||
                    flock(fd, LOCK_EX | LOCK_NB) != 0) {
                    return false;
                }
            }
            return BecomeStranger();
        },
        true);
    ASSERT_TRUE(attacker.Ready()) << "the stranger could not plant its lock files";
    for (bool withRuntime : {false, true}) {
        if (withRuntime) setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
        Copy mine([] { return true; }, true);
        EXPECT_TRUE(mine.Got()) << "another user's lock file kept the program from starting; runtime folder "
                                << withRuntime;
    }
    unsetenv("XDG_RUNTIME_DIR");
    const fs::path path = platform::InstanceLockPath();
    EXPECT_EQ(path.parent_path(), m_home / ".cache" / exe);
    EXPECT_EQ(fs::status(path.parent_path()).permissions(), fs::perms::owner_all);
    for (const fs::path& p : planted) fs::remove(p);
}

// A runtime folder that cannot be written: the lock moves to the cache home and still works.
TEST_F(InstanceLock, AReadOnlyRuntimeFolderStillGivesOneCopy) {
    MakeFoldersTheStrangers();
    if (IsSkipped()) return;
    chmod(m_runtime.c_str(), 0500);
    Copy first(BecomeStranger, true);
    ASSERT_TRUE(first.Ready() && first.Got());
    Copy second(BecomeStranger, false);
    ASSERT_TRUE(second.Ready());
    EXPECT_FALSE(second.Got()) << "two copies both ran";
}

}  // namespace
