#include "platform/instance_lock.h"

#include <X11/Xlib.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <gdk/gdkx.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/native_window.h"
#include "platform/private_folder.h"

namespace platform {
namespace {

std::string ExecutableName() {
    std::error_code error;
    std::string exe = std::filesystem::read_symlink("/proc/self/exe", error).filename().string();
    return error || exe.empty() ? std::string("palmcrest") : exe;
}

// A folder of this user's that nobody else can write to (no one else can put a lock file of
// theirs, or a link, in it first) and that this process may write.
bool LockableFolder(const std::filesystem::path& folder) {
    return PrivateFolder(folder) && access(folder.c_str(), W_OK) == 0;
}

std::filesystem::path AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? std::filesystem::path(value) : std::filesystem::path();
}

std::filesystem::path CacheHome() {
    if (auto cache = AbsoluteVariable("XDG_CACHE_HOME"); !cache.empty()) return cache;
    if (auto home = AbsoluteVariable("HOME"); !home.empty()) return home / ".cache";
    const passwd* pw = getpwuid(getuid());
    if (pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/')
        return std::filesystem::path(pw->pw_dir) / ".cache";
    return {};
}

std::filesystem::path LockFolder() {
    if (auto runtime = AbsoluteVariable("XDG_RUNTIME_DIR"); !runtime.empty() && LockableFolder(runtime)) return runtime;
    const std::filesystem::path cache = CacheHome();
    if (cache.empty()) return {};
    const std::filesystem::path own = cache / ExecutableName();
    if (!MakePrivateFolders(own)) return {};
    return LockableFolder(own) ? own : std::filesystem::path();
}

}  // namespace

std::string DisplayKey(std::string_view display) {
    // [protocol/]host:number[.screen]; a host of "unix" (or none) is the local socket.
    const std::size_t colon = display.rfind(':');
    if (colon == std::string_view::npos) return {};
    std::string_view host = display.substr(0, colon);
    std::string_view number = display.substr(colon + 1);
    if (const std::size_t dot = number.find('.'); dot != std::string_view::npos) number = number.substr(0, dot);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos) return {};
    while (number.size() > 1 && number.front() == '0') number.remove_prefix(1);
    if (const std::size_t slash = host.find('/'); slash != std::string_view::npos && host.front() != '/') {
        const std::string_view protocol = host.substr(0, slash);
        host = protocol == "unix" ? std::string_view() : host.substr(slash + 1);
    }
    if (host == "unix") host = {};
    return std::string(host) + ":" + std::string(number);
}

std::string ConnectionDisplayKey(int socket) {
    constexpr int kFirstPort = 6000;  // display n listens on TCP port 6000 + n
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    if (socket < 0 || getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &size) != 0) return {};
    if (peer.ss_family == AF_UNIX) {
        // The server's socket, /tmp/.X11-unix/X<n>, in the file system or the abstract name space
        // (a leading NUL).
        const auto* address = reinterpret_cast<const sockaddr_un*>(&peer);
        const std::size_t length = size > offsetof(sockaddr_un, sun_path) ? size - offsetof(sockaddr_un, sun_path) : 0;
        std::string path(address->sun_path, std::min(length, sizeof address->sun_path));
        while (!path.empty() && path.back() == '\0') path.pop_back();
        const std::size_t x = path.rfind("/X");
        if (x == std::string::npos || x + 2 >= path.size()) return {};
        const std::string number = path.substr(x + 2);
        if (number.find_first_not_of("0123456789") != std::string::npos) return {};
        return DisplayKey(":" + number);
    }
    // A server reached over TCP: this machine's own (the loopback) is the display of that
    // number here, whichever way it is reached; another is named by its address.
    char host[INET6_ADDRSTRLEN] = {};
    int port = 0;
    bool loopback = false;
    if (peer.ss_family == AF_INET) {
        const auto* address = reinterpret_cast<const sockaddr_in*>(&peer);
        port = ntohs(address->sin_port);
        loopback = (ntohl(address->sin_addr.s_addr) >> 24) == 127;
        inet_ntop(AF_INET, &address->sin_addr, host, sizeof host);
    } else if (peer.ss_family == AF_INET6) {
        const auto* address = reinterpret_cast<const sockaddr_in6*>(&peer);
        port = ntohs(address->sin6_port);
        loopback = IN6_IS_ADDR_LOOPBACK(&address->sin6_addr) ||
                   (IN6_IS_ADDR_V4MAPPED(&address->sin6_addr) && address->sin6_addr.s6_addr[12] == 127);
        inet_ntop(AF_INET6, &address->sin6_addr, host, sizeof host);
    } else {
        return {};
    }
    if (port < kFirstPort) return {};
    const std::string number = std::to_string(port - kFirstPort);
    return loopback ? ":" + number : std::string(host) + ":" + number;
}

std::filesystem::path InstanceLockPath() {
    // The display the toolkit is connected to, as the connection says: Xlib accepts spellings
    // (":+97", say) that no parse of the variable would take for the same display. Without a
    // connection (or one the key cannot be read from), the variable as the server names it.
    GdkDisplay* toolkit = gdk_display_get_default();
    Display* connection = toolkit != nullptr && GDK_IS_X11_DISPLAY(toolkit) ? XDisplay() : nullptr;
    std::string key = connection != nullptr ? ConnectionDisplayKey(ConnectionNumber(connection)) : std::string();
    if (key.empty()) {
        const char* display = std::getenv("DISPLAY");
        key = DisplayKey(display != nullptr ? display : "");
    }
    if (key.empty()) return {};
    for (char& c : key) {
        if (c == '/') c = '_';
    }
    const std::filesystem::path folder = LockFolder();
    if (folder.empty()) return {};
    return folder / (ExecutableName() + "-" + std::to_string(getuid()) + "-" + key + ".lock");
}

bool AcquireInstanceLock() {
    // The descriptor stays open for the life of the process; the kernel drops the lock when the
    // process ends, however it ends, so no stale lock is ever left behind.
    static int held = -1;
    if (held >= 0) return true;
    const std::filesystem::path path = InstanceLockPath();
    if (path.empty()) return true;
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return true;
    // A file that is not the user's own (put there while the folder was someone else's) is
    // not used: holding a lock on it would let its owner decide.
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != getuid()) {
        close(fd);
        return true;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool busy = errno == EWOULDBLOCK;
        close(fd);
        return !busy;
    }
    held = fd;
    return true;
}

}  // namespace platform
