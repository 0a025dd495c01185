#pragma once
// Texture loading from the executable's resources: raw bytes, the TGA and bitmap decoders,
// and the texture objects with their mipmap chains.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "render/mipmap_chain.h"

namespace tool {

// How a decoded image's bytes are ordered within a pixel and padded per row.
enum class PixelLayout : std::uint8_t {
    Bgr4ByteRows,  // bitmap: blue, green, red; rows padded to a multiple of 4 bytes
    RgbaPacked,    // 32-bit TGA after conversion: red, green, blue, alpha; no padding
    RgbPacked,     // 24-bit TGA after conversion: red, green, blue; no padding
};

// A decoded image on its way to OpenGL; owns its pixels. The first row is the bottom one.
struct CTextureImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint8_t bytesPerPixel = 0;  // 3 or 4
    std::unique_ptr<std::uint8_t[]> pixels;
    std::size_t pixelBytes = 0;  // size of pixels
    PixelLayout layout = PixelLayout::Bgr4ByteRows;
};

// The largest side a decoder accepts, in pixels: far beyond any picture the program carries,
// small enough that a corrupt header cannot ask for gigabytes.
constexpr std::int32_t kMaxImageSide = 8192;

// Throws CAppException (codes 4 and 5) on failure. type is used only for TGA ("TGA"). A picture
// prepared with PrepareTexture is uploaded as it was decoded there (waited for), once.
unsigned int LoadTexture(int id, const char* type, int isBitmap, int clamp);
// Starts decoding the picture LoadTexture will load with these arguments, and building its
// mipmap chain, on a thread of the loader's own, while the program does other things. Nothing
// when it was started already or the system refuses the thread.
void PrepareTexture(int id, const char* type, int isBitmap);
// Copies a resource into a new buffer the caller owns; 1 on success, 0 if absent.
int LoadResourceBytes(int id, const char* type, std::unique_ptr<std::uint8_t[]>& out, std::size_t& size);
// Decodes an uncompressed true-colour TGA; 0 if its kind is unsupported or it is truncated.
int ParseTga(const std::uint8_t* bytes, std::size_t size, CTextureImage& image);
// Decodes a headerless 24-bit device-independent bitmap (info header, optional colour table,
// bottom-up rows); 0 if its header disagrees with its size or its depth is not 24 bits.
int ParseDib(const std::uint8_t* bytes, std::size_t size, CTextureImage& image);
// Decodes the bitmap resource (type "BITMAP") of that id; 0 if it is absent or malformed.
int LoadBitmapImage(int id, CTextureImage& image);
// Creates the mipmapped texture object; leaves it bound to GL_TEXTURE_2D.
unsigned int CreateTexture(const CTextureImage& image, int clamp);
// The same with the image's mipmap chain built already (by BuildTextureChain).
unsigned int CreateTexture(const CTextureImage& image, const MipmapChain& chain, int clamp);
// The mipmap chain CreateTexture uploads for the image.
MipmapChain BuildTextureChain(const CTextureImage& image);

}  // namespace tool
