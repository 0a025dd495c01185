/*
 * Finds the image and hot spot in cursor data, then leaves the pixels to DecodeMaskedDib. The
 * first two words decide the form: 0 and 2 mean a directory, and other values are themselves the
 * hot spot of a single image.
 */
#include "platform/dialog_cursor.h"

namespace platform {
namespace {

constexpr std::size_t kDirectoryBytes = 6;
constexpr std::size_t kDirectoryEntryBytes = 16;
constexpr std::uint16_t kCursorType = 2;
constexpr std::size_t kHotSpotBytes = 4;

std::uint16_t ReadU16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | (at[1] << 8)); }
std::uint32_t ReadU32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(ReadU16(at)) | (static_cast<std::uint32_t>(ReadU16(at + 2)) << 16);
}

std::optional<CursorImage> WithHotSpot(std::span<const std::uint8_t> image, int x, int y) {
    std::optional<DecodedPixels> pixels = DecodeMaskedDib(image);
    // The coordinates come from unsigned words, so only the upper bounds need testing; a
    // 32-pixel-wide image allows x up to 31.
    if (!pixels || x >= pixels->width || y >= pixels->height) return std::nullopt;
    return CursorImage{std::move(*pixels), x, y};
}

}  // namespace

std::optional<CursorImage> DecodeCursor(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kDirectoryBytes) return std::nullopt;
    const std::uint8_t* p = bytes.data();
    if (ReadU16(p) == 0 && ReadU16(p + 2) == kCursorType) {
        const std::uint16_t count = ReadU16(p + 4);
        if (count == 0 || bytes.size() < kDirectoryBytes + kDirectoryEntryBytes) return std::nullopt;
        const std::uint8_t* entry = p + kDirectoryBytes;
        const std::uint32_t size = ReadU32(entry + 8);
        const std::uint32_t offset = ReadU32(entry + 12);
        // The offset is tested first so that the subtraction cannot wrap. In 100 bytes, offset 90
        // with size 20 fails because only 10 remain.
        if (offset > bytes.size() || size > bytes.size() - offset) return std::nullopt;
        return WithHotSpot(bytes.subspan(offset, size), ReadU16(entry + 4), ReadU16(entry + 6));
    }
    if (bytes.size() < kHotSpotBytes) return std::nullopt;
    return WithHotSpot(bytes.subspan(kHotSpotBytes), ReadU16(p), ReadU16(p + 2));
}

}  // namespace platform
