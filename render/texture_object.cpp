// Texture objects: a decoded image uploaded with its full mipmap chain (built here, level by
// level as the GL utility library would build it, in a fraction of its time).

#include <GL/gl.h>

#include <cstddef>

#include "render/mipmap_chain.h"
#include "render/render_state.h"
#include "render/texture_loader.h"

#ifndef GL_BGR_EXT
#define GL_BGR_EXT 0x80E0
#endif
#ifndef GL_TEXTURE_MAX_LEVEL
#define GL_TEXTURE_MAX_LEVEL 0x813D
#endif
#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

namespace tool {

namespace {

// The bitmap rows are padded to 4 bytes, the TGA rows packed.
GLint SourceAlignment(const CTextureImage& image) { return image.layout == PixelLayout::Bgr4ByteRows ? 4 : 1; }

}  // namespace

MipmapChain BuildTextureChain(const CTextureImage& image) {
    const std::size_t alignment = static_cast<std::size_t>(SourceAlignment(image));
    const std::size_t rowBytes =
        (static_cast<std::size_t>(image.width) * image.bytesPerPixel + alignment - 1) / alignment * alignment;
    return BuildMipmapChain(image.pixels.get(), image.width, image.height, image.bytesPerPixel, rowBytes);
}

unsigned int CreateTexture(const CTextureImage& image, int clamp) {
    return CreateTexture(image, BuildTextureChain(image), clamp);
}

unsigned int CreateTexture(const CTextureImage& image, const MipmapChain& chain, int clamp) {
    GLuint name = 0;
    glGenTextures(1, &name);
    // A name given again after a deletion starts with GL's defaults, not what the record holds.
    RenderState::ForgetTexture(name);
    RenderState::BindTexture(name);

    GLenum format = GL_RGBA;
    const GLint sourceAlignment = SourceAlignment(image);
    switch (image.layout) {
        case PixelLayout::RgbaPacked: format = GL_RGBA; break;
        case PixelLayout::Bgr4ByteRows: format = GL_BGR_EXT; break;
        case PixelLayout::RgbPacked: format = GL_RGB; break;
    }
    // The bitmap rows are padded to 4 bytes: after a bitmap or a 24-bit TGA the unpack
    // alignment is left at 4; a 32-bit TGA leaves it as it found it.
    GLint priorAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &priorAlignment);
    // Every texture is stored with alpha, a bitmap's opaque: the rasterizer compiles a program for
    // each combination of state and texture format it draws with, and a picture without alpha
    // samples as one whose alpha is 1 everywhere under the scene's GL_MODULATE and GL_REPLACE
    // (the latter only under an opaque colour), so one format spares programs and no pixel moves.
    constexpr GLint kInternalFormat = 4;
    // The chain's last level, told before level 0 arrives: without it the driver allocates
    // storage for level 0 alone, then again for the whole chain, and keeps both until the
    // texture is first drawn. The chain always ends at 1 x 1, the level OpenGL stops at anyway.
    const GLint lastLevel = static_cast<GLint>(chain.levels.size()) - (chain.sourceIsLevelZero ? 0 : 1);
    if (lastLevel >= 0) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, lastLevel);
    GLint level = 0;
    if (chain.sourceIsLevelZero) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, sourceAlignment);
        glTexImage2D(GL_TEXTURE_2D, level++, kInternalFormat, image.width, image.height, 0, format, GL_UNSIGNED_BYTE,
                     image.pixels.get());
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // the chain's rows are packed
    for (const MipmapLevel& made : chain.levels) {
        glTexImage2D(GL_TEXTURE_2D, level++, kInternalFormat, made.width, made.height, 0, format, GL_UNSIGNED_BYTE,
                     made.bytes.data());
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, image.layout == PixelLayout::RgbaPacked ? priorAlignment : 4);

    if (clamp == 0) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        RenderState::MinFilterLeft(name, GL_LINEAR_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
        // Filters stay at OpenGL's defaults here.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return name;
}

}  // namespace tool
