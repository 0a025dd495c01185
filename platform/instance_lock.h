#pragma once
// A per-user, per-display lock that one running copy of the program holds for its lifetime.

namespace platform {

// True when this process now holds the lock (or no lock can be made, in which case the
// caller's window search alone decides). False when another copy holds it.
[[nodiscard]] bool AcquireInstanceLock();

}  // namespace platform
