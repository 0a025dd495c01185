// Palmcrest: the program's entry point reads the command line, then hands over to the
// application object.

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/main_app.h"
#include "palmcrest_version.h"
#include "platform/display_mode.h"

#if __has_include("audio/tonalink_openal/install.h")
#include "audio/tonalink_openal/install.h"
#define PALMCREST_HAVE_AUDIO_BACKEND 1
#endif

CMainApp theApp;

int main(int argc, char** argv) {
    // The program started again as its own display-mode watch (full screen starts it); the
    // argument typed by hand is read below as the misuse it is.
    if (argc == 2 && std::string_view(argv[1]) == platform::kDisplayModeWatchArgument) {
        if (const std::optional<int> status = platform::RunDisplayModeWatch()) return *status;
    }
    // The options are answered before the toolkit, the display or the audio device is touched.
    const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + std::max(argc, 0));
    const CommandLineRequest request = ParseCommandLine(arguments);
    if (const auto status =
            AnswerCommandLine(request, ProgramName(argc > 0 ? argv[0] : nullptr), PALMCREST_VERSION, stdout, stderr)) {
        return *status;
    }
    // The C library raises the size from which a block gets pages of its own each time such a
    // block is freed, and blocks below it that are freed stay in the heap: the start's large
    // passing blocks (decoded pictures, the driver's staging copies) would then be held for the
    // rest of the run. A fixed bound keeps handing them back. One set in the environment wins.
    if (std::getenv("MALLOC_MMAP_THRESHOLD_") == nullptr) mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#ifdef PALMCREST_HAVE_AUDIO_BACKEND
    tonalink_openal::InstallPlatform();
#endif
    // Only a lone "--" may be left; the toolkit sees the program's name alone, as it always has.
    return theApp.Run(std::min(argc, 1), argv);
}
