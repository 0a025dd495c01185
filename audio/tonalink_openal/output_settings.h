#pragma once
// How the mix reaches the speakers, and what the sound library may say on the way.

namespace tonalink_openal {

// The user's own OpenAL Soft configuration says how to reach the output: a driver list, in
// the environment or in one of its configuration files, or settings of its PulseAudio
// backend. Then the library's own output is used as configured; otherwise the program plays
// to the desktop's sound server itself where there is one.
[[nodiscard]] bool UserConfiguredLibraryOutput();

// The library's own lines stay unseen unless the user asked for them with a log level: while
// an output is gone it would otherwise say so on every try to open it again. Called before the
// library's first call.
void QuietLibraryLog();

}  // namespace tonalink_openal
