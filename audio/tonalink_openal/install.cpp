#include "audio/tonalink_openal/install.h"

#include "audio/tonalink_openal/platform_backend.h"

namespace tonalink_openal {

void InstallPlatform() {
    static Platform platform;
    tonalink::SetPlatform(&platform);
}

}  // namespace tonalink_openal
