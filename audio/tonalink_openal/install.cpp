/*
 * Quiets start-up probing, then registers one static backend object as tonalink's platform.
 */
#include "audio/tonalink_openal/install.h"

#include "audio/tonalink_openal/platform_backend.h"
#include "audio/tonalink_openal/quiet_probing.h"

namespace tonalink_openal {

void InstallPlatform() {
    QuietStartUpProbing();
    // Static, so the registered address outlives this call.
    static Platform platform;
    tonalink::SetPlatform(&platform);
}

}  // namespace tonalink_openal
