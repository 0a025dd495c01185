// The texture entry point: a resource, decoded, becomes a texture object.

#include "render/texture_loader.h"

#include <optional>
#include <string>
#include <tuple>

#include "platform/app_exception.h"
#include "platform/made_ahead.h"

namespace tool {
namespace {

// A picture decoded ahead with its chain; nothing decoded when it would not decode (LoadTexture
// then fails as it always did, with its own message).
struct Prepared {
    bool decoded = false;
    CTextureImage image;
    MipmapChain chain;
};

// The pictures asked for ahead and not yet loaded, by LoadTexture's arguments. Never destroyed:
// a program may end while its thread still works.
using PictureKey = std::tuple<int, std::string, int>;
platform::MadeAhead<PictureKey, Prepared>& Ahead() {
    static auto* const ahead = new platform::MadeAhead<PictureKey, Prepared>;
    return *ahead;
}

PictureKey KeyOf(int id, const char* type, int isBitmap) {
    return {id, isBitmap == 0 && type != nullptr ? type : "", isBitmap != 0 ? 1 : 0};
}

// The picture's pixels; false when the resource is missing or does not decode.
bool Decode(int id, const char* type, int isBitmap, CTextureImage& image) {
    if (isBitmap != 0) return LoadBitmapImage(id, image) != 0;
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
    return LoadResourceBytes(id, type, bytes, size) != 0 && ParseTga(bytes.get(), size, image) != 0;
}

Prepared Prepare(int id, const std::string& type, int isBitmap) {
    Prepared prepared;
    prepared.decoded = Decode(id, type.c_str(), isBitmap, prepared.image);
    if (prepared.decoded) {
        prepared.chain = BuildTextureChain(prepared.image);
        // A picture scaled to its chain's level 0 is not uploaded itself: not kept either.
        if (!prepared.chain.sourceIsLevelZero) {
            prepared.image.pixels.reset();
            prepared.image.pixelBytes = 0;
        }
    }
    return prepared;
}

}  // namespace

void PrepareTexture(int id, const char* type, int isBitmap) {
    const PictureKey key = KeyOf(id, type, isBitmap);
    Ahead().Start(key, [key] { return Prepare(std::get<0>(key), std::get<1>(key), std::get<2>(key)); });
}

unsigned int LoadTexture(int id, const char* type, int isBitmap, int clamp) {
    if (const std::optional<Prepared> prepared = Ahead().Take(KeyOf(id, type, isBitmap)); prepared && prepared->decoded)
        return CreateTexture(prepared->image, prepared->chain, clamp);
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
