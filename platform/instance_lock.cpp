#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace platform {
namespace {

std::string LockPath() {
    std::string folder = "/tmp";
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
        struct stat info {};
        if (stat(runtime, &info) == 0 && S_ISDIR(info.st_mode)) folder = runtime;
    }
    std::string display = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    for (char& c : display) {
        if (c == '/') c = '_';
    }
    std::error_code error;
    std::string exe = std::filesystem::read_symlink("/proc/self/exe", error).filename().string();
    if (error || exe.empty()) exe = "palmcrest";
    return folder + "/" + exe + "-" + std::to_string(getuid()) + "-" + display + ".lock";
}

}  // namespace

bool AcquireInstanceLock() {
    // The descriptor stays open for the life of the process; the kernel drops the lock when the
    // process ends, however it ends, so no stale lock is ever left behind.
    static int held = -1;
    if (held >= 0) return true;
    const int fd = open(LockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return true;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool busy = errno == EWOULDBLOCK;
        close(fd);
        return !busy;
    }
    held = fd;
    return true;
}

}  // namespace platform
