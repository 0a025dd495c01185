// The audio backend's loader on arbitrary bytes, started from Standard MIDI Files (format 0 and 1): a segment is made
// or the image is refused, and nothing is read past the image's end.

#include <cstddef>
#include <cstdint>

#include "fuzz/loader_common/loader_harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_loader::Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_loader::LoadOne(data, size);
    return 0;
}
