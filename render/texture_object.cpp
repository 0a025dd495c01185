// Texture objects: a decoded image uploaded with its full mipmap chain.

#include <GL/gl.h>
#include <GL/glu.h>

#include "render/texture_loader.h"

#ifndef GL_BGR_EXT
#define GL_BGR_EXT 0x80E0
#endif
#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

namespace tool {

unsigned int CreateTexture(const CTextureImage& image, int clamp) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);

    GLenum format = GL_RGBA;
    switch (image.layout) {
    case PixelLayout::RgbaPacked:
        format = GL_RGBA;
        break;
    case PixelLayout::Bgr4ByteRows:
        // The bitmap rows are padded to 4 bytes; the alignment stays 4 afterwards.
        format = GL_BGR_EXT;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        break;
    case PixelLayout::RgbPacked:
        // Unpadded red-green-blue rows: read them packed, then return to the bitmaps' alignment.
        format = GL_RGB;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        break;
    }
    gluBuild2DMipmaps(GL_TEXTURE_2D, image.bytesPerPixel, image.width, image.height, format, GL_UNSIGNED_BYTE,
                      image.pixels.get());
    if (image.layout == PixelLayout::RgbPacked) glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

    if (clamp == 0) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
        // Filters stay at OpenGL's defaults here.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return name;
}

}  // namespace tool
