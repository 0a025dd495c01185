#include "platform/gl_preload.h"

#include <GL/glx.h>
#include <dlfcn.h>
#include <sys/resource.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace platform {
namespace {

// Every Gallium driver of the system's Mesa is one file under as many names: this one is the
// software rasterizer's, and the same file as a graphics card's.
constexpr const char* kDriverName = "swrast_dri.so";

bool g_started = false;
// Whether a loading is under way. The thread is detached: a program that ends while the driver
// is still loading (its display refused it, say) must not end for a thread never joined.
std::mutex g_lock;
std::condition_variable g_ended;
bool g_loading = false;

// The driver's file: LIBGL_DRIVERS_PATH's first folder as the GL library reads it, else the
// folder "dri" beside the GL library itself, where the library looks by default.
std::string DriverPath() {
    if (const char* folders = std::getenv("LIBGL_DRIVERS_PATH"); folders != nullptr && folders[0] != '\0') {
        const std::string list(folders);
        return list.substr(0, list.find(':')) + "/" + kDriverName;
    }
    Dl_info library{};
    if (dladdr(reinterpret_cast<void*>(&glXQueryExtensionsString), &library) == 0 || library.dli_fname == nullptr)
        return {};
    const std::string path(library.dli_fname);
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return path.substr(0, slash) + "/dri/" + kDriverName;
}

}  // namespace

void PreloadGlDriver() {
    if (g_started) return;
    g_started = true;
    // Under a bound on the address space the driver is loaded where it is needed, not beside
    // the window: loaded early, it holds its room while a start that runs short is still
    // telling the user so, and the toolkit then aborts for want of memory instead.
    if (rlimit space{}; getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) return;
    const std::string path = DriverPath();
    if (path.empty()) return;
    try {
        // Opened as the GL library opens it, and never closed: the screen below, closed again,
        // would otherwise unload the driver with it, and the context keeps it for the whole
        // run anyway.
        const std::lock_guard<std::mutex> hold(g_lock);
        std::thread([path] {
            (void)dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
            // The first screen the driver makes in the process also starts its compiler (its
            // targets, the processor's features): a screen made on a connection of this
            // thread's own and closed again leaves that done for the context's.
            if (Display* display = XOpenDisplay(nullptr); display != nullptr) {
                (void)glXQueryExtensionsString(display, DefaultScreen(display));
                XCloseDisplay(display);
            }
            const std::lock_guard<std::mutex> held(g_lock);
            g_loading = false;
            g_ended.notify_all();
        }).detach();
        g_loading = true;
    } catch (const std::system_error&) {
    }
}

void AwaitGlDriver() {
    std::unique_lock<std::mutex> hold(g_lock);
    g_ended.wait(hold, [] { return !g_loading; });
}

}  // namespace platform
