#pragma once
// The value ranges a 3D buffer and listener accept; anything else is refused with
// DSERR_INVALIDPARAM before it reaches the mixer.

#include "audio/tonalink/com_types.h"

#include <cmath>

namespace tonalink_openal {

[[nodiscard]] inline bool IsApplyFlag(DWORD apply) {
    return apply == tonalink::DS3D_IMMEDIATE || apply == tonalink::DS3D_DEFERRED;
}
[[nodiscard]] inline bool IsFinite(tonalink::D3DVALUE x, tonalink::D3DVALUE y, tonalink::D3DVALUE z) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}
[[nodiscard]] inline bool IsFinite(const tonalink::D3DVECTOR& v) { return IsFinite(v.x, v.y, v.z); }
[[nodiscard]] inline bool IsDirection(const tonalink::D3DVECTOR& v) {
    return IsFinite(v) && (v.x != 0.0f || v.y != 0.0f || v.z != 0.0f);
}
[[nodiscard]] inline bool IsDistance(tonalink::D3DVALUE d) { return std::isfinite(d) && d > 0.0f; }
[[nodiscard]] inline bool IsConeAngle(DWORD degrees) { return degrees <= 360; }
// Cone outside volume: -100 dB to 0, in hundredths of a decibel.
[[nodiscard]] inline bool IsConeVolume(LONG volume) { return volume >= -10000 && volume <= 0; }
[[nodiscard]] inline bool IsMode(DWORD mode) { return mode <= tonalink::DS3DMODE_DISABLE; }
// Rolloff and Doppler factors: 0 (none) to 10 (ten times the real world).
[[nodiscard]] inline bool IsWorldFactor(tonalink::D3DVALUE f) { return std::isfinite(f) && f >= 0.0f && f <= 10.0f; }

}  // namespace tonalink_openal
