// The raw resource reader: a private copy of an embedded resource's bytes.

#include <cstring>
#include <string_view>

#include "platform/resources.h"
#include "render/texture_loader.h"

namespace tool {

int LoadResourceBytes(int id, const char* type, std::unique_ptr<std::uint8_t[]>& out, std::size_t& size) {
    if (type == nullptr) return 0;
    const auto resource = platform::FindResource(std::string_view(type), id);
    if (!resource) return 0;
    auto copy = std::make_unique<std::uint8_t[]>(resource->size());
    if (!resource->empty()) std::memcpy(copy.get(), resource->data(), resource->size());
    out = std::move(copy);
    size = resource->size();
    return 1;
}

}  // namespace tool
