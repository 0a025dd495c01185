/*
 * Finds embedded assets by a linear scan of a table and gives their memory pages back to the
 * system. Lookups use the test table whenever it is non-empty; the page release works on the
 * linked table alone.
 */
#include "platform/resources.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace platform {
namespace {
std::span<const EmbeddedResource> g_testTable;
}  // namespace

std::optional<ResourceBytes> FindResource(std::string_view type, int id) {
    const auto table = g_testTable.empty() ? EmbeddedResourceTable() : g_testTable;
    for (const EmbeddedResource& entry : table) {
        // An entry with a null begin is skipped, so a later one with the same type and id can
        // still match.
        if (entry.begin == nullptr || entry.id != id || type != entry.type) continue;
        return ResourceBytes(reinterpret_cast<const std::uint8_t*>(entry.begin),
                             static_cast<std::size_t>(entry.end - entry.begin));
    }
    return std::nullopt;
}

void ReleaseResourcePages() {
    const auto table = EmbeddedResourceTable();
    // These starting values keep first above last when no entry has bytes, so nothing is released.
    std::uintptr_t first = UINTPTR_MAX;
    std::uintptr_t last = 0;
    for (const EmbeddedResource& entry : table) {
        if (entry.begin == nullptr) continue;
        first = std::min(first, reinterpret_cast<std::uintptr_t>(entry.begin));
        last = std::max(last, reinterpret_cast<std::uintptr_t>(entry.end));
    }
    const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0 || first >= last) return;
    const auto size = static_cast<std::uintptr_t>(page);
    // Only the pages the assets fill whole: the bytes beside them stay as they are.
    const std::uintptr_t begin = (first + size - 1) / size * size;
    // With 4096-byte pages, assets from 5000 to 13000 give 8192 to 12288, one page.
    const std::uintptr_t end = last / size * size;
    if (begin < end) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

// Only the span is stored, so the caller's entries must outlive the lookups.
void SetResourceTableForTesting(std::span<const EmbeddedResource> table) { g_testTable = table; }

}  // namespace platform
