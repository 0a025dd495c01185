#pragma once
// A per-user, per-display lock that one running copy of the program holds for its lifetime.
// It lives in a folder only the user can write: $XDG_RUNTIME_DIR, else a folder of the
// program's own under the user's cache home (~/.cache). Where neither can be had, there is no
// lock, and the window search alone tells whether a copy runs.

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// True when this process now holds the lock (or no lock can be made, in which case the
// caller's window search alone decides). False when another copy holds it; asking again
// later takes the lock once that copy has ended.
[[nodiscard]] bool AcquireInstanceLock();

// The display as the X server names it, host and display number, the screen left out:
// ":87", ":87.0" and "unix:87" are one display. Empty when the name does not parse.
[[nodiscard]] std::string DisplayKey(std::string_view display);

// The same key for an open connection to an X server (its socket): the display it reached,
// however its name was spelt. Empty when the socket's peer is not an X server's address.
[[nodiscard]] std::string ConnectionDisplayKey(int socket);

// The lock file for this user and the display the toolkit is connected to (else $DISPLAY); empty when there is no
// private folder for it.
[[nodiscard]] std::filesystem::path InstanceLockPath();

}  // namespace platform
