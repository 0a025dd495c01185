// The terrain's height field from arbitrary bytes, through the whole of the terrain's load:
// the input's first 456 x 456 bytes are TERRAIN 112 and the rest, if any, is the ground
// bitmap, each in the table the terrain loads from. A field that is not 456 x 456 is refused
// with the terrain's own error before the bitmap is read; with a field, a bitmap the decoder
// refuses gives the texture loader's error, and an accepted one (a 24-bit DIB) makes the
// ground texture (mipmaps included; there is no OpenGL context, so the driver calls do nothing)
// and the strip. An accepted field answers height queries from its own bytes, and 0 outside it.
//
// A raw field alone only ever reached the size check and the look-up; with the bitmap behind
// it, the seeds (fuzz/heightmap/corpus) and the dictionary (heightmap.dict, the bitmap
// header's fields) take the run into the texture and the strip. The heights asked for are the
// field's corners and edges, the strip's far edge (456, answered from 448) and a margin of
// nonsense around them, a few places that the input itself names, and, once the terrain is
// composed, every vertex of the strip; asking for every one of the 225,000 indices would make
// each run cost milliseconds.

#include <algorithm>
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
    const std::size_t fieldSize = std::min(size, CTerrain::kFieldBytes);
    const platform::EmbeddedResource table[] = {
        {"BITMAP", kPictureGround, data + fieldSize, data + size},
        {"TERRAIN", kTerrainHeights, data, data + fieldSize},
    };
    // Without bitmap bytes the ground has no entry at all, as in a table that lacks it.
    platform::SetResourceTableForTesting(fieldSize < size ? std::span(table) : std::span(table).subspan(1));
    CTerrain terrain;
    CAppException* failure = nullptr;
    try {
        terrain.Compose();
    } catch (CAppException* e) {
        failure = e;
    }
    platform::SetResourceTableForTesting({});
    const bool fieldAccepted = terrain.m_heightField != nullptr;
    if (fieldAccepted != (size >= CTerrain::kFieldBytes)) std::abort();
    if (failure != nullptr) {
        // Too short: the terrain's own error. Otherwise the ground bitmap's.
        const bool terrainError = failure->m_strMethod == "CTerrain::Compose" && failure->m_nLine == 131;
        const bool bitmapError = failure->m_strMethod == "tool::LoadTexture" && failure->m_nLine == 257;
        failure->Delete();
        if (fieldAccepted ? !bitmapError : !terrainError) std::abort();
    } else if (!fieldAccepted || fieldSize == size) {
        std::abort();  // composed without a field or without a ground bitmap
    }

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
    // A composed terrain: every vertex of its strip lies on the field (or its far edge) and
    // takes the field's height there.
    if (failure == nullptr) {
        for (int n = 0; n < CTerrain::kStripVertices; ++n) {
            const CTerrain::StripSample sample = CTerrain::StripVertex(n);
            if (sample.column < 0 || sample.row < 0 || sample.column > kSamples || sample.row > kSamples) std::abort();
            Check(terrain, field, sample.column, sample.row);
        }
    }
    return 0;
}
