#include "platform/display_mode.h"

#include <X11/extensions/Xrandr.h>
#include <gdk/gdkx.h>

#include <cmath>
#include <optional>
#include <vector>

#include "platform/native_window.h"

namespace platform {
namespace {

// What the screen showed before our first change: restored when leaving full screen.
struct SavedCrtc {
    RRCrtc crtc = 0;
    RRMode mode = 0;
    int x = 0;
    int y = 0;
    Rotation rotation = RR_Rotate_0;
    std::vector<RROutput> outputs;
};
std::optional<SavedCrtc> g_desktop;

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

}  // namespace

bool GetCurrentDisplayMode(DisplayMode* mode) {
    Display* display = XDisplay();
    if (display == nullptr || mode == nullptr) return false;
    ScreenResources resources(display);
    if (resources.get() == nullptr) return false;
    RROutput output = 0;
    const RRCrtc crtc = MainCrtc(display, resources.get(), &output);
    if (crtc == 0) return false;
    CrtcInfo info(display, resources.get(), crtc);
    if (info.get() == nullptr) return false;
    const XRRModeInfo* current = FindMode(resources.get(), info.get()->mode);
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
    ScreenResources resources(display);
    if (resources.get() == nullptr) return false;
    RROutput output = 0;
    const RRCrtc crtc = MainCrtc(display, resources.get(), &output);
    if (crtc == 0) return false;
    CrtcInfo info(display, resources.get(), crtc);
    if (info.get() == nullptr) return false;
    const XRRModeInfo* current = FindMode(resources.get(), info.get()->mode);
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
    XRROutputInfo* outputInfo = XRRGetOutputInfo(display, resources.get(), output);
    if (outputInfo == nullptr) return false;
    RRMode best = 0;
    double bestDistance = 0.0;
    for (int i = 0; i < outputInfo->nmode; ++i) {
        const XRRModeInfo* candidate = FindMode(resources.get(), outputInfo->modes[i]);
        if (candidate == nullptr || candidate->width != width || candidate->height != height) continue;
        const double distance = std::fabs(RefreshOf(*candidate) - targetRefresh);
        if (best == 0 || distance < bestDistance) {
            best = candidate->id;
            bestDistance = distance;
        }
    }
    XRRFreeOutputInfo(outputInfo);
    if (best == 0) return false;
    if (best == info.get()->mode) return true;

    if (!g_desktop) {
        SavedCrtc saved;
        saved.crtc = crtc;
        saved.mode = info.get()->mode;
        saved.x = info.get()->x;
        saved.y = info.get()->y;
        saved.rotation = info.get()->rotation;
        saved.outputs.assign(info.get()->outputs, info.get()->outputs + info.get()->noutput);
        g_desktop = saved;
    }
    // The screen keeps its size: the smaller mode shows its top-left part, where the full-screen
    // window lies.
    const Status status = XRRSetCrtcConfig(display, resources.get(), crtc, CurrentTime, info.get()->x, info.get()->y,
                                           best, info.get()->rotation, info.get()->outputs, info.get()->noutput);
    XSync(display, False);
    return status == RRSetConfigSuccess;
}

bool RestoreDesktopDisplayMode() {
    if (!g_desktop) return true;
    Display* display = XDisplay();
    if (display == nullptr) return false;
    ScreenResources resources(display);
    if (resources.get() == nullptr) return false;
    const Status status =
        XRRSetCrtcConfig(display, resources.get(), g_desktop->crtc, CurrentTime, g_desktop->x, g_desktop->y,
                         g_desktop->mode, g_desktop->rotation, g_desktop->outputs.data(),
                         static_cast<int>(g_desktop->outputs.size()));
    XSync(display, False);
    if (status != RRSetConfigSuccess) return false;
    g_desktop.reset();
    return true;
}

}  // namespace platform
