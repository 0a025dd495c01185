// The terrain's height field from arbitrary bytes: TERRAIN 112 in a table of its own (with no
// ground bitmap, so loading ends with the bitmap's error before any OpenGL call). A field that
// is not 456 x 456 is refused with the terrain's own error; an accepted one answers every
// height query inside and around the field from its own bytes, and nothing outside.

#include <cstdint>
#include <cstdlib>

#include "platform/app_exception.h"
#include "platform/resources.h"
#include "scene/terrain.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const platform::EmbeddedResource table[] = {{"TERRAIN", 112, data, data + size}};
    platform::SetResourceTableForTesting(table);
    CTerrain terrain;
    CAppException* failure = nullptr;
    try {
        terrain.Compose();
    } catch (CAppException* e) {
        failure = e;
    }
    platform::SetResourceTableForTesting({});
    if (failure == nullptr) std::abort();  // the ground bitmap is missing: Compose must fail
    const bool fieldAccepted = terrain.m_heightField != nullptr;
    // Too short: the terrain's own error. Otherwise the ground bitmap's.
    const bool terrainError = failure->m_strMethod == "CTerrain::Compose" && failure->m_nLine == 131;
    failure->Delete();
    if (fieldAccepted == terrainError || fieldAccepted != (size >= CTerrain::kFieldBytes)) std::abort();

    // Every index the camera and the strip can ask for, and a margin of nonsense around them.
    for (int row = -9; row <= 465; ++row) {
        for (int column = -9; column <= 465; ++column) {
            const int height = terrain.GetHeight(column, row);
            if (!fieldAccepted && height != 0) std::abort();
            if (height < 0 || height > 255) std::abort();
        }
    }
    if (fieldAccepted && terrain.GetHeight(455, 455) != data[CTerrain::kFieldBytes - 1]) std::abort();
    return 0;
}
