#pragma once
// Names and descriptions of result codes, for the error texts of CDMusicException.

#include "audio/tonalink/com_types.h"

namespace tonalink {

// The symbolic name of a code, "Unknown" for a code not in the table. Never null.
[[nodiscard]] const char* ErrorName(HRESULT hr);
// A one-line description of a code, "n/a" for a code not in the table. Never null.
[[nodiscard]] const char* ErrorDescription(HRESULT hr);

}  // namespace tonalink
