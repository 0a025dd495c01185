// The bitmap decoder on arbitrary bytes, reached as the textures reach it: a bitmap resource
// found by id in the executable's table (here a table of one entry holding the input).
// An accepted bitmap holds bottom-up rows padded to 4 bytes, copied from inside the input.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/resource_ids.h"
#include "platform/resources.h"
#include "render/texture_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const platform::EmbeddedResource table[] = {{"BITMAP", kPictureGround, data, data + size}};
    platform::SetResourceTableForTesting(table);
    tool::CTextureImage image;
    const int loaded = tool::LoadBitmapImage(113, image);
    platform::SetResourceTableForTesting({});

    tool::CTextureImage direct;
    if (tool::ParseDib(data, size, direct) != loaded) std::abort();
    if (loaded == 0) return 0;
    if (image.bytesPerPixel != 3 || image.width <= 0 || image.height <= 0) std::abort();
    const std::size_t rowBytes = (static_cast<std::size_t>(image.width) * 3 + 3) / 4 * 4;
    if (image.pixelBytes != rowBytes * static_cast<std::size_t>(image.height) || image.pixelBytes > size) std::abort();
    // The rows are the input's last-read bytes, unchanged.
    if (direct.pixelBytes != image.pixelBytes ||
        std::memcmp(direct.pixels.get(), image.pixels.get(), image.pixelBytes) != 0)
        std::abort();
    return 0;
}
