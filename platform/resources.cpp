/*
 * Finds embedded assets by scanning a table linearly; the first match wins.
 */
#include "platform/resources.h"

namespace platform {
namespace {
// Not owned: the array behind it must outlive every lookup made while it is set.
std::span<const EmbeddedResource> g_testTable;
}  // namespace

std::optional<ResourceBytes> FindResource(std::string_view type, int id) {
    const auto table = g_testTable.empty() ? EmbeddedResourceTable() : g_testTable;
    for (const EmbeddedResource& entry : table) {
        // A null begin counts as absent, so a later entry with the same type and id can still
        // match.
        if (entry.begin == nullptr || entry.id != id || type != entry.type) continue;
        return ResourceBytes(reinterpret_cast<const std::uint8_t*>(entry.begin),
                             static_cast<std::size_t>(entry.end - entry.begin));
    }
    return std::nullopt;
}

void SetResourceTableForTesting(std::span<const EmbeddedResource> table) { g_testTable = table; }

}  // namespace platform
