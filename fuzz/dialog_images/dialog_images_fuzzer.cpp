// The dialog's bitmap, masked bitmap and cursor decoders on arbitrary bytes. The first byte
// picks the decoder (mod 3: bitmap, masked bitmap, cursor); the rest is the resource. An
// accepted image is width x height whole pixels, within the decoder's size limit.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/dialog_bitmap.h"
#include "platform/dialog_cursor.h"

namespace {

void CheckPixels(const platform::DecodedPixels& pixels, int channels) {
    if (pixels.width <= 0 || pixels.height <= 0 || pixels.width > platform::kMaxDibSide ||
        pixels.height > platform::kMaxDibSide || pixels.channels != channels ||
        pixels.bytes.size() != static_cast<std::size_t>(pixels.width) * pixels.height * channels)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> resource(data + 1, size - 1);
    switch (data[0] % 3) {
        case 0:
            if (const auto pixels = platform::DecodeDib(resource)) CheckPixels(*pixels, 3);
            break;
        case 1:
            if (const auto pixels = platform::DecodeMaskedDib(resource)) CheckPixels(*pixels, 4);
            break;
        default:
            if (const auto cursor = platform::DecodeCursor(resource)) {
                CheckPixels(cursor->pixels, 4);
                if (cursor->hotSpotX < 0 || cursor->hotSpotY < 0 || cursor->hotSpotX >= cursor->pixels.width ||
                    cursor->hotSpotY >= cursor->pixels.height)
                    std::abort();
            }
            break;
    }
    return 0;
}
