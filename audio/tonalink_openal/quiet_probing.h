#pragma once
// Keeps the sound libraries' probing lines (what each backend tried at start-up did not find)
// off standard error, unless the user asked for OpenAL Soft's log with ALSOFT_LOGLEVEL.

namespace tonalink_openal {

// Call before the first device is opened.
void QuietStartUpProbing();

}  // namespace tonalink_openal
