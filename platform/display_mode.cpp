#include "platform/display_mode.h"

#include <X11/extensions/Xrandr.h>
#include <fcntl.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/message_box.h"
#include "platform/native_window.h"

namespace platform {
namespace {

// A CRTC's configuration: the mode it shows, where, turned how, on which outputs.
struct CrtcConfig {
    RRCrtc crtc = 0;
    RRMode mode = 0;
    int x = 0;
    int y = 0;
    Rotation rotation = RR_Rotate_0;
    std::vector<RROutput> outputs;
};

// A switch in force: what the CRTC showed before, and the mode we put on it.
struct Switch {
    CrtcConfig desktop;
    RRMode switched = 0;
};
std::optional<Switch> g_switch;

class ScreenResources {
public:
    explicit ScreenResources(Display* display) {
        int eventBase = 0;
        int errorBase = 0;
        int major = 0;
        int minor = 0;
        if (XRRQueryExtension(display, &eventBase, &errorBase) && XRRQueryVersion(display, &major, &minor) &&
            (major > 1 || (major == 1 && minor >= 2))) {
            m_resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
        }
    }
    ~ScreenResources() {
        if (m_resources != nullptr) XRRFreeScreenResources(m_resources);
    }
    ScreenResources(const ScreenResources&) = delete;
    ScreenResources& operator=(const ScreenResources&) = delete;
    XRRScreenResources* get() const { return m_resources; }

private:
    XRRScreenResources* m_resources = nullptr;
};

class CrtcInfo {
public:
    CrtcInfo(Display* display, XRRScreenResources* resources, RRCrtc crtc)
        : m_info(XRRGetCrtcInfo(display, resources, crtc)) {}
    ~CrtcInfo() {
        if (m_info != nullptr) XRRFreeCrtcInfo(m_info);
    }
    CrtcInfo(const CrtcInfo&) = delete;
    CrtcInfo& operator=(const CrtcInfo&) = delete;
    XRRCrtcInfo* get() const { return m_info; }

private:
    XRRCrtcInfo* m_info;
};

// The centre of the window in root coordinates (device pixels), if it has an X window.
std::optional<POINT> CentreOf(Display* display, HWND window) {
    if (window == nullptr || window->frame == nullptr || window->frame->GetHandle() == nullptr) return std::nullopt;
    GdkWindow* gdk = gtk_widget_get_window(window->frame->GetHandle());
    if (gdk == nullptr) return std::nullopt;
    const Window xid = gdk_x11_window_get_xid(gdk);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, xid, &attributes) == 0) return std::nullopt;
    int x = 0;
    int y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, xid, DefaultRootWindow(display), attributes.width / 2, attributes.height / 2,
                               &x, &y, &child)) {
        return std::nullopt;
    }
    return POINT{x, y};
}

// The lit CRTC under the window (see OutputAt), with the output it drives.
RRCrtc CrtcUnder(Display* display, XRRScreenResources* resources, HWND window, RROutput* output) {
    const RROutput primary = XRRGetOutputPrimary(display, DefaultRootWindow(display));
    std::vector<OutputArea> areas;
    std::vector<std::pair<RRCrtc, RROutput>> lit;
    for (int i = 0; i < resources->noutput; ++i) {
        XRROutputInfo* info = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        if (info == nullptr) continue;
        const RRCrtc crtc = info->crtc;
        XRRFreeOutputInfo(info);
        if (crtc == 0) continue;
        const CrtcInfo crtcInfo(display, resources, crtc);
        if (crtcInfo.get() == nullptr) continue;
        const XRRCrtcInfo& c = *crtcInfo.get();
        areas.push_back(OutputArea{RECT{c.x, c.y, c.x + static_cast<LONG>(c.width), c.y + static_cast<LONG>(c.height)},
                                   resources->outputs[i] == primary});
        lit.emplace_back(crtc, resources->outputs[i]);
    }
    const std::optional<POINT> centre = CentreOf(display, window);
    // A point on no output picks the primary one.
    const int index = OutputAt(areas, centre.value_or(POINT{-1 << 30, -1 << 30}));
    if (index < 0) return 0;
    *output = lit[static_cast<std::size_t>(index)].second;
    return lit[static_cast<std::size_t>(index)].first;
}

const XRRModeInfo* FindMode(XRRScreenResources* resources, RRMode id) {
    for (int i = 0; i < resources->nmode; ++i) {
        if (resources->modes[i].id == id) return &resources->modes[i];
    }
    return nullptr;
}

double RefreshOf(const XRRModeInfo& mode) {
    if (mode.hTotal == 0 || mode.vTotal == 0) return 0.0;
    return static_cast<double>(mode.dotClock) / (static_cast<double>(mode.hTotal) * mode.vTotal);  // Hz
}

CrtcConfig ConfigOf(RRCrtc crtc, const XRRCrtcInfo& info) {
    return CrtcConfig{crtc,   info.mode,     info.x,
                      info.y, info.rotation, std::vector<RROutput>(info.outputs, info.outputs + info.noutput)};
}

// The window's CRTC as the screen shows it now; its mode is null when any part cannot be read.
class OutputScreen {
public:
    OutputScreen(Display* display, HWND window) : m_resources(display) {
        if (m_resources.get() == nullptr) return;
        m_crtc = CrtcUnder(display, m_resources.get(), window, &m_output);
        if (m_crtc == 0) return;
        m_info.emplace(display, m_resources.get(), m_crtc);
        if (m_info->get() == nullptr) return;
        m_mode = FindMode(m_resources.get(), m_info->get()->mode);
    }
    XRRScreenResources* Resources() const { return m_resources.get(); }
    RROutput Output() const { return m_output; }
    const XRRCrtcInfo& Info() const { return *m_info->get(); }
    const XRRModeInfo* Mode() const { return m_mode; }
    CrtcConfig Config() const { return ConfigOf(m_crtc, Info()); }

private:
    ScreenResources m_resources;
    RROutput m_output = 0;
    RRCrtc m_crtc = 0;
    std::optional<CrtcInfo> m_info;
    const XRRModeInfo* m_mode = nullptr;
};

// Applies a CRTC configuration and waits for the server's answer.
bool Apply(Display* display, XRRScreenResources* resources, CrtcConfig config) {
    const Status status =
        XRRSetCrtcConfig(display, resources, config.crtc, CurrentTime, config.x, config.y, config.mode, config.rotation,
                         config.outputs.data(), static_cast<int>(config.outputs.size()));
    XSync(display, False);
    return status == RRSetConfigSuccess;
}

// Puts a switched CRTC back to its desktop configuration, unless it no longer shows the mode we
// put on it: then the user has chosen another, and it stays. True when nothing is left to do;
// applied says whether the configuration was sent.
bool PutBack(Display* display, const Switch& change, bool* applied = nullptr) {
    ScreenResources resources(display);
    if (resources.get() == nullptr) return false;
    const CrtcInfo now(display, resources.get(), change.desktop.crtc);
    if (now.get() == nullptr || now.get()->mode != change.switched) return true;
    if (applied != nullptr) *applied = true;
    return Apply(display, resources.get(), change.desktop);
}

// The name the running window manager gives itself, or "".
std::string WindowManagerName() {
    GdkScreen* screen = gdk_screen_get_default();
    if (screen == nullptr || !GDK_IS_X11_SCREEN(screen)) return {};
    const char* name = gdk_x11_screen_get_window_manager_name(screen);
    return name != nullptr ? name : "";
}

// kwin files each window's place and state (maximized, full screen) under the configuration of
// the outputs and, whenever a configuration it has filed comes back, gives each window the place
// and state it had then, unless the window's state has changed since kwin last did so. It takes a
// mode switch in on a later turn of its loop than the requests that follow the switch at once:
// a full screen asked for (or ended) just after a switch is then filed under the configuration
// being left, and the next switch gives the window that wrong state back (full screen on the
// desktop's mode, windowed on the small one, or at a place of kwin's own). Read in after kwin has
// taken the switch in, the requests are filed where they belong and every switch gives back what
// the program asks for anyway. kwin shows that it has taken a switch in by writing the desktop's
// geometry on the root window; the switch waits for that, for a while at most.
constexpr auto kWindowManagerModeWait = std::chrono::seconds(2);

class ModeTakenIn {
public:
    // Before the switch: under kwin, watches the root window on a connection of its own (the
    // toolkit's connection keeps its own events and event mask).
    explicit ModeTakenIn(Display* display) {
        if (WindowManagerName() != "KWin") return;
        m_display = XOpenDisplay(DisplayString(display));
        if (m_display == nullptr) return;
        m_geometry = XInternAtom(m_display, "_NET_DESKTOP_GEOMETRY", False);
        XSelectInput(m_display, DefaultRootWindow(m_display), PropertyChangeMask);
        XSync(m_display, False);
    }
    ~ModeTakenIn() {
        if (m_display != nullptr) XCloseDisplay(m_display);
    }
    ModeTakenIn(const ModeTakenIn&) = delete;
    ModeTakenIn& operator=(const ModeTakenIn&) = delete;

    // After the switch: returns once the window manager has taken it in (at once where no wait
    // is needed).
    void Wait() {
        if (m_display == nullptr) return;
        const auto deadline = std::chrono::steady_clock::now() + kWindowManagerModeWait;
        while (true) {
            while (XPending(m_display) > 0) {
                XEvent event{};
                XNextEvent(m_display, &event);
                if (event.type == PropertyNotify && event.xproperty.atom == m_geometry) return;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return;
            pollfd readable{ConnectionNumber(m_display), POLLIN, 0};
            if (poll(&readable, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return;
        }
    }

private:
    Display* m_display = nullptr;
    Atom m_geometry = 0;
};

// ---- The watch -------------------------------------------------------------------------------
//
// The program and its watch share a socket: the watch says "ready" once it holds its own X
// connection; the program says "switch <crtc> <mode> <x> <y> <rotation> <switched mode>
// <outputs...>" before it switches and "restored" once it has put the output back itself. When
// the program's end closes the socket, the watch puts back an output still switched.

constexpr int kWatchFd = 3;  // the watch's end of the socket
constexpr auto kWatchStartWait = std::chrono::seconds(3);

class Watch {
public:
    ~Watch() { Stop(); }

    // Starts the watch once; false when it could not (said once on standard error).
    bool Start() {
        if (m_started) return m_socket >= 0;
        m_started = true;
        std::string why;
        if (!Spawn(&why)) {
            std::fprintf(stderr,
                         "palmcrest: the display-mode watch could not start (%s); if the program is killed in full "
                         "screen, the desktop's mode is not put back.\n",
                         Printable(why).c_str());
            std::fflush(stderr);
            Stop();
            return false;
        }
        return true;
    }

    void Tell(const std::string& line) {
        if (m_socket < 0) return;
        const std::string message = line + "\n";
        if (send(m_socket, message.data(), message.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(message.size())) {
            Stop();  // the watch is gone
        }
    }

    // The program ends normally: the watch ends with nothing to do and is reaped.
    void Stop() {
        if (m_socket >= 0) {
            close(m_socket);
            m_socket = -1;
        }
        if (m_child > 0) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            int status = 0;
            while (waitpid(m_child, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            m_child = 0;
        }
    }

private:
    bool Spawn(std::string* why) {
        int ends[2] = {-1, -1};
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
            *why = std::strerror(errno);
            return false;
        }
        m_socket = ends[0];
        // Above the watch's own number, so that moving it there clears its close-on-exec flag.
        const int childEnd = fcntl(ends[1], F_DUPFD_CLOEXEC, kWatchFd + 1);
        close(ends[1]);
        if (childEnd < 0) {
            *why = std::strerror(errno);
            return false;
        }
        // The watch needs the X connection and nothing else of the program's environment (no
        // preloaded library, no locale).
        std::vector<std::string> environment;
        for (const char* name : {"DISPLAY", "XAUTHORITY", "HOME"}) {
            if (const char* value = std::getenv(name); value != nullptr)
                environment.push_back(std::string(name) + "=" + value);
        }
        std::string display = DisplayString(XDisplay());
        environment.push_back("DISPLAY=" + display);
        std::vector<char*> envp;
        for (std::string& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string program = "/proc/self/exe";
        std::string name = "palmcrest";
        std::string argument = kDisplayModeWatchArgument;
        char* argv[] = {name.data(), argument.data(), nullptr};

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, childEnd, kWatchFd);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // Its own session: a terminal's Ctrl+C or hang-up reaches the program, not its watch.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        pid_t child = 0;
        const int result = posix_spawn(&child, program.c_str(), &actions, &attributes, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        close(childEnd);
        if (result != 0) {
            *why = std::string("cannot run ") + program + ": " + std::strerror(result);
            return false;
        }
        m_child = child;
        // Wait for its word that it holds the display.
        pollfd ready{m_socket, POLLIN, 0};
        char answer[8] = {};
        const int waitMs = static_cast<int>(std::chrono::milliseconds(kWatchStartWait).count());
        if (poll(&ready, 1, waitMs) != 1 || recv(m_socket, answer, 6, MSG_WAITALL) != 6 ||
            std::strncmp(answer, "ready\n", 6) != 0) {
            *why = "it did not answer";
            return false;
        }
        return true;
    }

    bool m_started = false;
    int m_socket = -1;
    pid_t m_child = 0;
};

Watch g_watch;

std::string SwitchLine(const Switch& change) {
    std::ostringstream line;
    const CrtcConfig& d = change.desktop;
    line << "switch " << d.crtc << ' ' << d.mode << ' ' << d.x << ' ' << d.y << ' ' << d.rotation << ' '
         << change.switched;
    for (const RROutput output : d.outputs) line << ' ' << output;
    return line.str();
}

std::optional<Switch> ParseSwitch(const std::string& text) {
    std::istringstream line(text);
    std::string word;
    Switch change;
    unsigned long crtc = 0;
    unsigned long mode = 0;
    unsigned long switched = 0;
    unsigned int rotation = 0;
    if (!(line >> word >> crtc >> mode >> change.desktop.x >> change.desktop.y >> rotation >> switched) ||
        word != "switch") {
        return std::nullopt;
    }
    change.desktop.crtc = crtc;
    change.desktop.mode = mode;
    change.desktop.rotation = static_cast<Rotation>(rotation);
    change.switched = switched;
    for (unsigned long output = 0; line >> output;) change.desktop.outputs.push_back(output);
    return change;
}

}  // namespace

int OutputAt(std::span<const OutputArea> outputs, POINT point) {
    int primary = -1;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const RECT& r = outputs[i].rect;
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom)
            return static_cast<int>(i);
        if (outputs[i].primary && primary < 0) primary = static_cast<int>(i);
    }
    if (primary >= 0) return primary;
    return outputs.empty() ? -1 : 0;
}

int CountLitOutputs() {
    Display* display = XDisplay();
    if (display == nullptr) return 0;
    const ScreenResources resources(display);
    if (resources.get() == nullptr) return 0;
    int lit = 0;
    for (int i = 0; i < resources.get()->noutput; ++i) {
        XRROutputInfo* info = XRRGetOutputInfo(display, resources.get(), resources.get()->outputs[i]);
        if (info == nullptr) continue;
        if (info->crtc != 0) ++lit;
        XRRFreeOutputInfo(info);
    }
    return lit;
}

bool GetCurrentDisplayMode(DisplayMode* mode, HWND window) {
    Display* display = XDisplay();
    if (display == nullptr || mode == nullptr) return false;
    const OutputScreen screen(display, window);
    const XRRModeInfo* current = screen.Mode();
    if (current == nullptr) return false;
    *mode = DisplayMode{};
    mode->fields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    mode->bitsPerPixel = static_cast<DWORD>(DefaultDepth(display, DefaultScreen(display)));
    mode->width = current->width;
    mode->height = current->height;
    mode->frequency = static_cast<DWORD>(std::lround(RefreshOf(*current)));
    return true;
}

bool ChangeDisplayMode(const DisplayMode& wanted, HWND window) {
    Display* display = XDisplay();
    if (display == nullptr) return false;
    const OutputScreen screen(display, window);
    const XRRModeInfo* current = screen.Mode();
    if (current == nullptr) return false;

    const unsigned int width = (wanted.fields & DM_PELSWIDTH) != 0 ? wanted.width : current->width;
    const unsigned int height = (wanted.fields & DM_PELSHEIGHT) != 0 ? wanted.height : current->height;
    // The X server keeps one depth per screen; a change of depth cannot be made.
    if ((wanted.fields & DM_BITSPERPEL) != 0 &&
        wanted.bitsPerPixel != static_cast<DWORD>(DefaultDepth(display, DefaultScreen(display)))) {
        return false;
    }
    const double targetRefresh = (wanted.fields & DM_DISPLAYFREQUENCY) != 0 ? wanted.frequency : RefreshOf(*current);

    // Among the output's modes of that size, the refresh rate nearest the one asked for.
    XRROutputInfo* outputInfo = XRRGetOutputInfo(display, screen.Resources(), screen.Output());
    if (outputInfo == nullptr) return false;
    RRMode best = 0;
    double bestDistance = 0.0;
    for (int i = 0; i < outputInfo->nmode; ++i) {
        const XRRModeInfo* candidate = FindMode(screen.Resources(), outputInfo->modes[i]);
        if (candidate == nullptr || candidate->width != width || candidate->height != height) continue;
        const double distance = std::fabs(RefreshOf(*candidate) - targetRefresh);
        if (best == 0 || distance < bestDistance) {
            best = candidate->id;
            bestDistance = distance;
        }
    }
    XRRFreeOutputInfo(outputInfo);
    if (best == 0) return false;
    if (best == screen.Info().mode) return true;

    // One output is switched at a time: one already switched elsewhere goes back first.
    if (g_switch && g_switch->desktop.crtc != screen.Config().crtc) {
        if (!RestoreDesktopDisplayMode()) return false;
    }
    Switch change{g_switch ? g_switch->desktop : screen.Config(), best};
    // The watch learns of the switch before it is made: the program may die at any moment after.
    g_watch.Start();
    g_watch.Tell(SwitchLine(change));
    // The screen keeps its size: the smaller mode shows the part of it where the full-screen
    // window lies.
    CrtcConfig config = screen.Config();
    config.mode = best;
    ModeTakenIn takenIn(display);
    if (!Apply(display, screen.Resources(), std::move(config))) {
        g_watch.Tell(g_switch ? SwitchLine(*g_switch) : std::string("restored"));
        return false;
    }
    g_switch = std::move(change);
    takenIn.Wait();
    return true;
}

bool RestoreDesktopDisplayMode() {
    if (!g_switch) return true;
    Display* display = XDisplay();
    if (display == nullptr) return false;
    ModeTakenIn takenIn(display);
    bool applied = false;
    if (!PutBack(display, *g_switch, &applied)) return false;
    g_switch.reset();
    g_watch.Tell("restored");
    if (applied) takenIn.Wait();
    return true;
}

bool GetDisplayModeArea(HWND window, RECT* area) {
    Display* display = XDisplay();
    if (display == nullptr || area == nullptr) return false;
    const OutputScreen screen(display, window);
    if (screen.Mode() == nullptr) return false;
    const XRRCrtcInfo& info = screen.Info();
    const int scale = window != nullptr && window->frame != nullptr && window->frame->GetHandle() != nullptr
                          ? std::max(1, gtk_widget_get_scale_factor(window->frame->GetHandle()))
                          : 1;
    *area = RECT{info.x / scale, info.y / scale, (info.x + static_cast<int>(info.width)) / scale,
                 (info.y + static_cast<int>(info.height)) / scale};
    return true;
}

std::optional<int> RunDisplayModeWatch() {
    struct stat about {};
    if (fstat(kWatchFd, &about) != 0 || !S_ISSOCK(about.st_mode)) return std::nullopt;
    // The end of the session or a terminal's signals end the program, whose end ends the watch.
    for (int number : {SIGINT, SIGHUP, SIGQUIT, SIGTERM}) std::signal(number, SIG_IGN);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    if (send(kWatchFd, "ready\n", 6, MSG_NOSIGNAL) != 6) return 1;

    std::optional<Switch> pending;
    std::string buffer;
    char chunk[512];
    for (;;) {
        const ssize_t n = read(kWatchFd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the program has ended
        buffer.append(chunk, static_cast<std::size_t>(n));
        for (std::size_t end; (end = buffer.find('\n')) != std::string::npos; buffer.erase(0, end + 1)) {
            const std::string line = buffer.substr(0, end);
            if (line == "restored") {
                pending.reset();
            } else if (std::optional<Switch> change = ParseSwitch(line)) {
                pending = std::move(change);
            }
        }
    }
    if (pending) PutBack(display, *pending);
    XCloseDisplay(display);
    return 0;
}

}  // namespace platform
