#include "platform/display_mode.h"

#include <X11/extensions/Xrandr.h>
#include <gdk/gdkx.h>

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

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
// What the screen showed before our first change: restored when leaving full screen.
std::optional<CrtcConfig> g_desktop;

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

// The CRTC that shows the primary output (or the first lit one).
RRCrtc MainCrtc(Display* display, XRRScreenResources* resources, RROutput* output) {
    const RROutput primary = XRRGetOutputPrimary(display, DefaultRootWindow(display));
    RRCrtc fallback = 0;
    RROutput fallbackOutput = 0;
    for (int i = 0; i < resources->noutput; ++i) {
        XRROutputInfo* info = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        if (info == nullptr) continue;
        const RRCrtc crtc = info->crtc;
        XRRFreeOutputInfo(info);
        if (crtc == 0) continue;
        if (resources->outputs[i] == primary) {
            *output = primary;
            return crtc;
        }
        if (fallback == 0) {
            fallback = crtc;
            fallbackOutput = resources->outputs[i];
        }
    }
    *output = fallbackOutput;
    return fallback;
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

// The main CRTC as the screen shows it now; its mode is null when any part cannot be read.
class MainScreen {
public:
    explicit MainScreen(Display* display) : m_resources(display) {
        if (m_resources.get() == nullptr) return;
        m_crtc = MainCrtc(display, m_resources.get(), &m_output);
        if (m_crtc == 0) return;
        m_info.emplace(display, m_resources.get(), m_crtc);
        if (m_info->get() == nullptr) return;
        m_mode = FindMode(m_resources.get(), m_info->get()->mode);
    }
    XRRScreenResources* Resources() const { return m_resources.get(); }
    RROutput Output() const { return m_output; }
    const XRRCrtcInfo& Info() const { return *m_info->get(); }
    const XRRModeInfo* Mode() const { return m_mode; }
    CrtcConfig Config() const {
        const XRRCrtcInfo& info = Info();
        return CrtcConfig{m_crtc, info.mode, info.x, info.y, info.rotation,
                          std::vector<RROutput>(info.outputs, info.outputs + info.noutput)};
    }

private:
    ScreenResources m_resources;
    RROutput m_output = 0;
    RRCrtc m_crtc = 0;
    std::optional<CrtcInfo> m_info;
    const XRRModeInfo* m_mode = nullptr;
};

// Applies a CRTC configuration and waits for the server's answer.
bool Apply(Display* display, XRRScreenResources* resources, CrtcConfig config) {
    const Status status = XRRSetCrtcConfig(display, resources, config.crtc, CurrentTime, config.x, config.y, config.mode,
                                           config.rotation, config.outputs.data(), static_cast<int>(config.outputs.size()));
    XSync(display, False);
    return status == RRSetConfigSuccess;
}

}  // namespace

bool GetCurrentDisplayMode(DisplayMode* mode) {
    Display* display = XDisplay();
    if (display == nullptr || mode == nullptr) return false;
    const MainScreen screen(display);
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

bool ChangeDisplayMode(const DisplayMode& wanted) {
    Display* display = XDisplay();
    if (display == nullptr) return false;
    const MainScreen screen(display);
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

    if (!g_desktop) g_desktop = screen.Config();
    // The screen keeps its size: the smaller mode shows its top-left part, where the full-screen
    // window lies.
    CrtcConfig config = screen.Config();
    config.mode = best;
    return Apply(display, screen.Resources(), std::move(config));
}

bool RestoreDesktopDisplayMode() {
    if (!g_desktop) return true;
    Display* display = XDisplay();
    if (display == nullptr) return false;
    ScreenResources resources(display);
    if (resources.get() == nullptr) return false;
    if (!Apply(display, resources.get(), *g_desktop)) return false;
    g_desktop.reset();
    return true;
}

}  // namespace platform
