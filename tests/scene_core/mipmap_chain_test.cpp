// A texture object's mipmap chain holds, level by level, the bytes the GL utility library's
// builder gives the same image: for the program's own pictures (power-of-two sides or not, with
// and without alpha) and for sizes that reach every branch of the box filter and the halving
// (one row, one column, odd sides scaled up and down, boxes three texels tall).

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/resource_ids.h"
#include "render/texture_loader.h"
#include "tests/support/glx_window_test.h"

#ifndef GL_BGR_EXT
#define GL_BGR_EXT 0x80E0
#endif

namespace {

using tool::CTextureImage;
using tool::PixelLayout;

GLenum FormatOf(PixelLayout layout) {
    switch (layout) {
        case PixelLayout::RgbaPacked: return GL_RGBA;
        case PixelLayout::RgbPacked: return GL_RGB;
        case PixelLayout::Bgr4ByteRows: break;
    }
    return GL_BGR_EXT;
}

// Every level of the bound texture, read back packed in the image's own component order.
std::vector<std::vector<std::uint8_t>> Levels(const CTextureImage& image) {
    std::vector<std::vector<std::uint8_t>> levels;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (GLint level = 0;; ++level) {
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
        if (width == 0 || height == 0) break;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * image.bytesPerPixel);
        glGetTexImage(GL_TEXTURE_2D, level, FormatOf(image.layout), GL_UNSIGNED_BYTE, bytes.data());
        levels.push_back(std::move(bytes));
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return levels;
}

// The library's chain of the same image, uploaded as the program once uploaded it.
std::vector<std::vector<std::uint8_t>> LibraryLevels(const CTextureImage& image) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, image.layout == PixelLayout::Bgr4ByteRows ? 4 : 1);
    gluBuild2DMipmaps(GL_TEXTURE_2D, image.bytesPerPixel, image.width, image.height, FormatOf(image.layout),
                      GL_UNSIGNED_BYTE, image.pixels.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    auto levels = Levels(image);
    glDeleteTextures(1, &name);
    return levels;
}

std::vector<std::vector<std::uint8_t>> OwnLevels(const CTextureImage& image) {
    GLuint name = tool::CreateTexture(image, 0);
    auto levels = Levels(image);
    glDeleteTextures(1, &name);
    return levels;
}

void ExpectSameChain(const CTextureImage& image, const std::string& what) {
    const auto expected = LibraryLevels(image);
    const auto actual = OwnLevels(image);
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t level = 0; level < expected.size(); ++level) {
        ASSERT_EQ(actual[level].size(), expected[level].size()) << what << ", level " << level;
        std::size_t differing = 0;
        for (std::size_t i = 0; i < expected[level].size(); ++i) differing += actual[level][i] != expected[level][i];
        EXPECT_EQ(differing, 0u) << what << ", level " << level;
    }
}

// Noise with some flat runs, so that both rounding and equal neighbours occur.
CTextureImage Pattern(int width, int height, PixelLayout layout) {
    CTextureImage image;
    image.width = width;
    image.height = height;
    image.layout = layout;
    image.bytesPerPixel = layout == PixelLayout::RgbaPacked ? 4 : 3;
    std::size_t row = static_cast<std::size_t>(width) * image.bytesPerPixel;
    if (layout == PixelLayout::Bgr4ByteRows) row = (row + 3) / 4 * 4;
    image.pixelBytes = row * height;
    image.pixels = std::make_unique<std::uint8_t[]>(image.pixelBytes);
    std::uint32_t state = 0x2545F491u ^ static_cast<std::uint32_t>(width * 7919 + height);
    for (std::size_t i = 0; i < image.pixelBytes; ++i) {
        state = state * 1664525u + 1013904223u;
        image.pixels[i] = (state >> 29) == 0 ? 255 : static_cast<std::uint8_t>(state >> 24);
    }
    return image;
}

class MipmapChain : public GlxWindowTest {};

TEST_F(MipmapChain, TheProgramsPicturesHaveTheLibrarysLevels) {
    struct Picture {
        int id;
        bool tga;
    };
    // Palms and flag (TGA with alpha); sky faces, ground, sea, crate (bitmaps).
    const Picture pictures[] = {{kPicturePalmRound, true},  {kPicturePalmBowed, true}, {kPictureFlag, true},
                                {kPictureSkyMinusZ, false}, {kPictureSkyTop, false},   {kPictureSkyPlusZ, false},
                                {kPictureSkyMinusX, false}, {kPictureSkyPlusX, false}, {kPictureGround, false},
                                {kPictureSea, false},       {kPictureCrate, false}};
    for (const Picture& picture : pictures) {
        CTextureImage image;
        if (picture.tga) {
            std::unique_ptr<std::uint8_t[]> bytes;
            std::size_t size = 0;
            ASSERT_EQ(tool::LoadResourceBytes(picture.id, "TGA", bytes, size), 1) << picture.id;
            ASSERT_EQ(tool::ParseTga(bytes.get(), size, image), 1) << picture.id;
        } else {
            ASSERT_EQ(tool::LoadBitmapImage(picture.id, image), 1) << picture.id;
        }
        ExpectSameChain(image, "picture " + std::to_string(picture.id) + " (" + std::to_string(image.width) + " x " +
                                   std::to_string(image.height) + ")");
    }
}

TEST_F(MipmapChain, OddSizesHaveTheLibrarysLevels) {
    struct Size {
        int width, height;
    };
    const Size sizes[] = {{1, 1},     {1, 6},     {7, 1},    {2, 3},     {3, 5},    {5, 2},
                          {6, 6},     {17, 300},  {300, 17}, {96, 200},  {1000, 3}, {3, 1000},
                          {509, 511}, {511, 509}, {138, 94}, {400, 320}, {64, 32},  {2, 512}};
    for (const Size& size : sizes) {
        for (PixelLayout layout : {PixelLayout::Bgr4ByteRows, PixelLayout::RgbPacked, PixelLayout::RgbaPacked}) {
            // Under an alignment of 4 the library uploads its first level of its own making with
            // the caller's alignment though its rows are packed, so with 3 bytes a texel and 1 or
            // 2 texels a row it reads that level skewed; no picture of ours is that narrow.
            if (layout == PixelLayout::Bgr4ByteRows && size.width < 8) continue;
            ExpectSameChain(Pattern(size.width, size.height, layout), std::to_string(size.width) + " x " +
                                                                          std::to_string(size.height) + ", layout " +
                                                                          std::to_string(static_cast<int>(layout)));
        }
    }
}

}  // namespace
