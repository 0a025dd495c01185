// The sound libraries' start-up probing, kept off standard error. Opening the device, OpenAL
// Soft tries its backends in turn, and each library it tries writes what it did not find (ALSA
// nine lines for a missing card, OpenAL Soft one per backend) before the program's own message
// says plainly that no sound device opened. A user who asks for OpenAL Soft's log
// (ALSOFT_LOGLEVEL) gets every line, ALSA's included.

#include "audio/tonalink_openal/quiet_probing.h"

#include "audio/tonalink_openal/output_settings.h"

#include <dlfcn.h>

#include <cstdlib>

namespace tonalink_openal {
namespace {

extern "C" void IgnoreAlsaError(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
                                const char* /*format*/, ...) {}

}  // namespace

void QuietStartUpProbing() {
    if (std::getenv("ALSOFT_LOGLEVEL") != nullptr) return;
    QuietLibraryLog();
    // ALSA is loaded by OpenAL Soft only when it is tried; loading it now gives the same library,
    // and keeping it loaded keeps the handler.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (alsa == nullptr) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")); set != nullptr) {
        set(&IgnoreAlsaError);
    }
}

}  // namespace tonalink_openal
