// Damaged pictures and height fields: every one is refused with the program's own error
// (the code, method and line the user is shown), nothing is read outside the resource (each
// ends where a page without access begins), and a header that asks for an enormous image is
// refused before anything is allocated for it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/app_exception.h"
#include "platform/resource_ids.h"
#include "render/texture_loader.h"
#include "scene/terrain.h"
#include "tests/hardening/byte_fixtures.h"

namespace hardening {
namespace {

struct Failure {
    int code = -1;
    std::string method;
    int line = 0;
};

// Runs a loader that must throw the program's exception, and takes the exception's report.
template <typename Load>
Failure FailureOf(Load&& load) {
    try {
        load();
    } catch (CAppException* e) {
        const Failure failure{e->m_nCode, e->m_strMethod, e->m_nLine};
        e->Delete();
        return failure;
    }
    return {};
}

struct Case {
    const char* name;
    Bytes bytes;
};

Bytes TgaWith(std::size_t at, std::uint32_t value, int count) {
    Bytes b = ValidTga();
    PutLe(b, at, value, count);
    return b;
}

TEST(BadTga, EveryDamagedImageIsRefusedWithTheDepthError) {
    const Case cases[] = {
        {"zero-sized", {}},
        {"truncated header", Cut(ValidTga(), 10)},
        {"truncated pixels", Cut(ValidTga(), 18 + 15)},
        {"image ID longer than the file", TgaWith(0, 255, 1)},
        {"oversized: 65535 x 65535", TgaWith(12, 0xFFFFFFFFu, 4)},
        // 4 x 3 pixels are 48 bytes: more than the 16 pixel bytes and the 26-byte footer hold.
        {"larger than the data", TgaWith(12, 4 | (3u << 16), 4)},
        {"zero width", TgaWith(12, 0, 2)},
        {"run-length encoded", TgaWith(2, 10, 1)},
        {"colour-mapped", TgaWith(2, 1, 1)},
        {"16 bits per pixel", TgaWith(16, 16, 1)},
        {"0 bits per pixel", TgaWith(16, 0, 1)},
    };
    for (const Case& c : cases) {
        // An image the decoder took would go on to OpenGL, which this test has not set up.
        const GuardedBytes guarded(c.bytes);
        tool::CTextureImage decoded;
        ASSERT_EQ(tool::ParseTga(guarded.data(), guarded.size(), decoded), 0) << c.name;
        const ResourceScope table({Entry("TGA", kPicturePalmRound, guarded)});
        const Failure f = FailureOf([] { tool::LoadTexture(kPicturePalmRound, "TGA", 0, 0); });
        EXPECT_EQ(f.code, ERR_BIT_DEPTH) << c.name;
        EXPECT_EQ(f.method, "tool::LoadTexture") << c.name;
        EXPECT_EQ(f.line, 254) << c.name;
    }
    // The undamaged original decodes, so each case above fails for its own damage.
    const Bytes valid = ValidTga();
    tool::CTextureImage image;
    EXPECT_EQ(tool::ParseTga(valid.data(), valid.size(), image), 1);
}

TEST(BadTga, AMissingImageIsALoadError) {
    const ResourceScope table({Entry("BITMAP", kPicturePalmRound, ValidDib())});  // the right id, the wrong type
    const Failure f = FailureOf([] { tool::LoadTexture(kPicturePalmRound, "TGA", 0, 0); });
    EXPECT_EQ(f.code, ERR_LOAD_IMAGE_RESOURCE);
    EXPECT_EQ(f.line, 251);
}

Bytes DibWith(std::size_t at, std::uint32_t value, int count) {
    Bytes b = ValidDib();
    PutLe(b, at, value, count);
    return b;
}

TEST(BadBitmap, EveryDamagedBitmapIsRefusedWithTheLoadError) {
    const Case cases[] = {
        {"zero-sized", {}},
        {"truncated header", Cut(ValidDib(), 20)},
        {"truncated rows", Cut(ValidDib(), 40 + 23)},
        {"header size past the end", DibWith(0, 1000, 4)},
        {"header size 4 GB", DibWith(0, 0xFFFFFFFFu, 4)},
        {"old 12-byte core header", DibWith(0, 12, 4)},
        {"oversized: 100000 x 100000",
         [] {
             Bytes b = DibWith(4, 100000, 4);
             PutLe(b, 8, 100000, 4);
             return b;
         }()},
        {"width 2^31 - 1", DibWith(4, 0x7FFFFFFFu, 4)},
        {"negative width", DibWith(4, 0xFFFFFFFDu, 4)},
        {"zero height", DibWith(8, 0, 4)},
        {"top-down rows", DibWith(8, 0xFFFFFFFEu, 4)},
        {"8 bits per pixel", DibWith(14, 8, 2)},
        {"32 bits per pixel", DibWith(14, 32, 2)},
        {"two planes", DibWith(12, 2, 2)},
        {"run-length encoded", DibWith(16, 1, 4)},
        {"image size smaller than its rows", DibWith(20, 12, 4)},
        {"colour table past the end", DibWith(32, 0xFFFFFFFFu, 4)},
    };
    for (const Case& c : cases) {
        const GuardedBytes guarded(c.bytes);
        tool::CTextureImage decoded;
        ASSERT_EQ(tool::ParseDib(guarded.data(), guarded.size(), decoded), 0) << c.name;
        const ResourceScope table({Entry("BITMAP", kPictureGround, guarded)});
        const Failure f = FailureOf([] { tool::LoadTexture(kPictureGround, nullptr, 1, 0); });
        EXPECT_EQ(f.code, ERR_LOAD_IMAGE_RESOURCE) << c.name;
        EXPECT_EQ(f.method, "tool::LoadTexture") << c.name;
        EXPECT_EQ(f.line, 257) << c.name;
    }
    const Bytes valid = ValidDib();
    tool::CTextureImage image;
    EXPECT_EQ(tool::ParseDib(valid.data(), valid.size(), image), 1);
}

// A height field of each wrong size. The ground bitmap is absent on purpose: a field that
// passes its own check fails one step later, on the bitmap, before any drawing call.
TEST(BadHeightField, AFieldSmallerThan456By456IsRefusedWithTheTerrainsError) {
    struct SizeCase {
        const char* name;
        std::size_t size;
        bool accepted;
    };
    const SizeCase cases[] = {
        {"zero-sized", 0, false},        {"one row", 456, false},
        {"455 x 455", 455 * 455, false}, {"one byte short", 456 * 456 - 1, false},
        {"456 x 456", 456 * 456, true},  {"457 x 457, the extra bytes unused", 457 * 457, true},
    };
    for (const SizeCase& c : cases) {
        Bytes bytes(c.size);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i % 39);
        const GuardedBytes field(bytes);
        const ResourceScope table({Entry("TERRAIN", kTerrainHeights, field)});
        CTerrain terrain;
        const Failure f = FailureOf([&] { terrain.Compose(); });
        EXPECT_EQ(f.code, ERR_LOAD_IMAGE_RESOURCE) << c.name;
        if (c.accepted) {
            EXPECT_EQ(f.method, "tool::LoadTexture") << c.name;  // the ground bitmap's error
            EXPECT_EQ(f.line, 257) << c.name;
            EXPECT_EQ(terrain.GetHeight(455, 455), bytes[455 * 456 + 455]) << c.name;
        } else {
            EXPECT_EQ(f.method, "CTerrain::Compose") << c.name;
            EXPECT_EQ(f.line, 131) << c.name;
            EXPECT_EQ(terrain.GetHeight(228, 228), 0) << c.name;  // nothing kept, nothing read
        }
    }
}

TEST(BadHeightField, AMissingFieldIsTheTerrainsError) {
    const ResourceScope table({Entry("TGA", kTerrainHeights, Bytes(456 * 456))});  // the right id, the wrong type
    CTerrain terrain;
    const Failure f = FailureOf([&] { terrain.Compose(); });
    EXPECT_EQ(f.method, "CTerrain::Compose");
    EXPECT_EQ(f.line, 131);
}

}  // namespace
}  // namespace hardening
