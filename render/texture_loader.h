#pragma once
// Texture loading from the executable's resources: raw bytes, the TGA and bitmap decoders,
// and the texture objects with their mipmap chains.

#include <cstdint>
#include <memory>

namespace tool {

// A decoded image on its way to OpenGL; owns its pixels.
struct CTextureImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint8_t bytesPerPixel = 0;  // 3 or 4
    std::unique_ptr<std::uint8_t[]> pixels;
    std::size_t pixelBytes = 0;      // size of pixels
};

// Throws CAppException (codes 4 and 5) on failure. type is used only for TGA ("TGA").
unsigned int LoadTexture(int id, const char* type, int isBitmap, int clamp);
// Copies a resource into a new buffer the caller owns; 1 on success, 0 if absent.
int LoadResourceBytes(int id, const char* type, std::unique_ptr<std::uint8_t[]>& out, std::size_t& size);
// Decodes an uncompressed true-colour TGA; 0 if its kind is unsupported or it is truncated.
int ParseTga(const std::uint8_t* bytes, std::size_t size, CTextureImage& image);
// Decodes a 24-bit bitmap resource; 0 if it is absent or malformed.
int LoadBitmapImage(int id, CTextureImage& image);
// Creates the mipmapped texture object; leaves it bound to GL_TEXTURE_2D.
unsigned int CreateTexture(const CTextureImage& image, int clamp);

}  // namespace tool
