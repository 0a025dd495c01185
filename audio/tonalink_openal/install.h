#pragma once
// Makes the OpenAL Soft, libsndfile and FluidSynth backend tonalink's platform. The program
// calls it once, before the first audio object is constructed.

namespace tonalink_openal {

void InstallPlatform();

}  // namespace tonalink_openal
