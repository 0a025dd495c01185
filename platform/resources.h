#pragma once
// Resources of the executable: the assets embedded at build time, found by type name and id.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace platform {

// One embedded file. The bytes live in the executable's read-only data for the whole run.
struct EmbeddedResource {
    const char* type;  // "TGA", "TERRAIN", "SOUNDS", "MIDI", "BITMAP", "CURSOR", "ICON"
    int id;
    const unsigned char* begin;
    const unsigned char* end;
};

using ResourceBytes = std::span<const std::uint8_t>;

// The table linked into this binary (generated from the resource manifests, which also name
// the ids: platform/resource_ids.h, written by the build).
std::span<const EmbeddedResource> EmbeddedResourceTable();

// The bytes of the resource of this type and id, or nothing when the binary has none.
[[nodiscard]] std::optional<ResourceBytes> FindResource(std::string_view type, int id);

// Hands the pages of the linked assets back to the system once the program has read what it
// needs at start: they stay in the executable's file, and a later read brings them back. The
// bytes are read-only, so nothing a page held is lost; only the resident memory shrinks.
void ReleaseResourcePages();

// Tests may look resources up in a table of their own instead of the linked one;
// an empty span restores the linked table.
void SetResourceTableForTesting(std::span<const EmbeddedResource> table);

}  // namespace platform
