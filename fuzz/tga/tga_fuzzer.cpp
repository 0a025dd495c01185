// The TGA decoder on arbitrary bytes: it accepts or refuses, never reads past the input, and an
// accepted image holds exactly width x height pixels of its depth, converted to red first.

#include <cstdint>
#include <cstdlib>

#include "render/texture_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tool::CTextureImage image;
    if (tool::ParseTga(data, size, image) == 0) return 0;
    const std::size_t bytesPerPixel = image.bytesPerPixel;
    if (bytesPerPixel != 3 && bytesPerPixel != 4) std::abort();
    if (image.width <= 0 || image.height <= 0 || image.width > tool::kMaxImageSide ||
        image.height > tool::kMaxImageSide)
        std::abort();
    if (image.pixelBytes != static_cast<std::size_t>(image.width) * image.height * bytesPerPixel) std::abort();
    // The pixels are the bytes after the header and the image ID, with blue and red swapped.
    const std::size_t at = 18 + data[0];
    if (at + image.pixelBytes > size) std::abort();
    if (image.pixels[0] != data[at + 2] || image.pixels[2] != data[at]) std::abort();
    return 0;
}
