#pragma once
// How the mix reaches the speakers, and what the sound library may say on the way.

namespace tonalink_openal {

// The user's own OpenAL Soft configuration says how to reach the output: a driver list, in
// the environment or in one of its configuration files, or a setting that its PulseAudio
// backend reads. The files and the variables are read as the library reads them (the same
// files in the same order, the main section's name in any case, other names and keys as
// written, a later file's value replacing an earlier one's, variables in values put in). Then
// the library's own output is used as configured; otherwise the program plays to the
// desktop's sound server itself where there is one.
[[nodiscard]] bool UserConfiguredLibraryOutput();

// The library's own lines stay unseen unless the user asked for them with a log level: while
// an output is gone it would otherwise say so on every try to open it again. Called before the
// library's first call.
void QuietLibraryLog();

}  // namespace tonalink_openal
