// Palmcrest: the program's entry point hands over to the application object.

#include <sched.h>

#include <cstdlib>
#include <string>

#include "app/main_app.h"

#if __has_include("audio/tonalink_openal/install.h")
#include "audio/tonalink_openal/install.h"
#define PALMCREST_HAVE_AUDIO_BACKEND 1
#endif

CMainApp theApp;

namespace {

// Mesa's software rasterizer starts one thread per core it may use, and the island's paced
// frame needs only two: more threads cost more processor per frame for no earlier picture.
// Read when the first OpenGL context is made, so set before; a value of the user's own stands,
// and hardware drivers never read it.
constexpr int kRasterizerThreads = 2;

void BoundSoftwareRasterizerThreads() {
    if (std::getenv("LP_NUM_THREADS") != nullptr) return;
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) != 0 || CPU_COUNT(&cores) <= kRasterizerThreads) return;
    setenv("LP_NUM_THREADS", std::to_string(kRasterizerThreads).c_str(), 0);
}

}  // namespace

int main(int argc, char** argv) {
    BoundSoftwareRasterizerThreads();
#ifdef PALMCREST_HAVE_AUDIO_BACKEND
    tonalink_openal::InstallPlatform();
#endif
    return theApp.Run(argc, argv);
}
