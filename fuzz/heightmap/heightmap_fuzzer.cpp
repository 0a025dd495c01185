// The terrain's height field from arbitrary bytes: TERRAIN 112 in a table of its own (with no
// ground bitmap, so loading ends with the bitmap's error before any OpenGL call). A field that
// is not 456 x 456 is refused with the terrain's own error; an accepted one answers height
// queries from its own bytes, and 0 outside it.
//
// The decoding is what is fuzzed: the size check, the copy and the look-up. The heights asked
// for are the field's corners and edges, the strip's far edge (456, answered from 448) and a
// margin of nonsense around them, and a few places that the input itself names; asking for
// every one of the 225,000 indices would make each run cost milliseconds.

#include <cstdint>
#include <cstdlib>

#include "platform/app_exception.h"
#include "platform/resource_ids.h"
#include "platform/resources.h"
#include "scene/terrain.h"

namespace {

constexpr int kSamples = 456;
constexpr int kDrawStep = 8;  // the strip's far edge takes the last drawn sample
constexpr int kProbes[] = {-9, -1, 0, 1, 7, 8, 447, 448, 454, 455, 456, 457, 463, 464, 465};

// What the field holds at a place, as the camera and the strip may ask for it.
int Expected(const std::uint8_t* field, int column, int row) {
    if (column >= kSamples) column -= kDrawStep;
    if (row >= kSamples) row -= kDrawStep;
    if (field == nullptr || column < 0 || row < 0 || column >= kSamples || row >= kSamples) return 0;
    return field[static_cast<std::size_t>(row) * kSamples + column];
}

void Check(const CTerrain& terrain, const std::uint8_t* field, int column, int row) {
    if (terrain.GetHeight(column, row) != Expected(field, column, row)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const platform::EmbeddedResource table[] = {{"TERRAIN", kTerrainHeights, data, data + size}};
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

    const std::uint8_t* field = fieldAccepted ? data : nullptr;
    for (int row : kProbes) {
        for (int column : kProbes) Check(terrain, field, column, row);
    }
    // Places the input names: pairs of bytes from its start, spread over the field and past it.
    for (std::size_t i = 0; i + 3 < size && i < 32; i += 4) {
        const int column = (data[i] | data[i + 1] << 8) % (kSamples + 24) - 12;
        const int row = (data[i + 2] | data[i + 3] << 8) % (kSamples + 24) - 12;
        Check(terrain, field, column, row);
    }
    return 0;
}
