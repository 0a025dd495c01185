// The texture entry point: a resource, decoded, becomes a texture object.

#include "render/texture_loader.h"

#include "platform/app_exception.h"

namespace tool {

unsigned int LoadTexture(int id, const char* type, int isBitmap, int clamp) {
    // Both the raw bytes and the decoded pixels are owned here and released on every exit.
    CTextureImage image;
    if (isBitmap == 0) {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t size = 0;
        if (LoadResourceBytes(id, type, bytes, size) == 0)
            throw new CAppException(ERR_LOAD_IMAGE_RESOURCE, "tool::LoadTexture", 251);
        if (ParseTga(bytes.get(), size, image) == 0) throw new CAppException(ERR_BIT_DEPTH, "tool::LoadTexture", 254);
    } else if (LoadBitmapImage(id, image) == 0) {
        throw new CAppException(ERR_LOAD_IMAGE_RESOURCE, "tool::LoadTexture", 257);
    }
    return CreateTexture(image, clamp);
}

}  // namespace tool
