/*
 * Holds a grid of pixels, encodes it as DIB, TGA or PNG bytes, and writes bytes to disk. Encoders
 * build their whole result in memory and only WriteFile touches the file system. The DIB results
 * start at the info header, with no file header before it. DIB and TGA store rows bottom-up, blue
 * first and numbers little-endian; PNG stores rows top-down, red first and numbers big-endian.
 */
#include "image.h"

#include <zlib.h>

#include <fstream>
#include <stdexcept>

namespace gen {
namespace {

// Keeps the low 16 bits only: 0x1234 becomes 34 12.
void PutU16(Bytes& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void PutU32(Bytes& out, std::uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}
void PutU32Be(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// imageBytes must include the row padding, and coloursUsed must match the palette entries the
// caller writes next.
void PutInfoHeader(Bytes& out, int width, int height, int bits, std::uint32_t imageBytes, std::uint32_t coloursUsed) {
    PutU32(out, 40);                                  // header size
    PutU32(out, static_cast<std::uint32_t>(width));   //
    PutU32(out, static_cast<std::uint32_t>(height));  // positive: rows bottom-up
    PutU16(out, 1);                                   // planes
    PutU16(out, static_cast<unsigned>(bits));
    PutU32(out, 0);  // uncompressed
    PutU32(out, imageBytes);
    PutU32(out, 2835);  // 72 dots per inch, in pixels per metre
    PutU32(out, 2835);
    PutU32(out, coloursUsed);
    PutU32(out, 0);  // all colours important
}

// DIB rows fill whole groups of four bytes: 326 pixels of 3 bytes are 978, padded to 980.
int PaddedRow(int bytes) { return (bytes + 3) / 4 * 4; }

}  // namespace

Image::Image(int width, int height, Rgba fill)
    : m_width(width),
      m_height(height),
      m_pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

Bytes EncodeDib24(const Image& image) {
    const int stride = PaddedRow(image.Width() * 3);
    Bytes out;
    PutInfoHeader(out, image.Width(), image.Height(), 24, static_cast<std::uint32_t>(stride * image.Height()), 0);
    for (int y = image.Height() - 1; y >= 0; --y) {
        for (int x = 0; x < image.Width(); ++x) {
            const Rgba& p = image.At(x, y);
            out.insert(out.end(), {p.b, p.g, p.r});
        }
        out.resize(out.size() + static_cast<std::size_t>(stride - image.Width() * 3), 0);
    }
    return out;
}

// The red channel of each pixel is its palette index; the other channels are ignored.
Bytes EncodeDib8(const Image& image, std::span<const Rgba> palette) {
    if (palette.size() > 256) throw std::invalid_argument("palette of more than 256 colours");
    const int stride = PaddedRow(image.Width());
    Bytes out;
    PutInfoHeader(out, image.Width(), image.Height(), 8, static_cast<std::uint32_t>(stride * image.Height()), 256);
    // A full table of 256 entries is written whatever the palette's size, to match the count in
    // the header. Pixels therefore start at byte 40 + 1024 = 1064, and an index past the given
    // palette shows black.
    for (std::size_t i = 0; i < 256; ++i) {
        const Rgba c = i < palette.size() ? palette[i] : Rgba{0, 0, 0, 0};
        out.insert(out.end(), {c.b, c.g, c.r, 0});
    }
    for (int y = image.Height() - 1; y >= 0; --y) {
        for (int x = 0; x < image.Width(); ++x) out.push_back(image.At(x, y).r);
        out.resize(out.size() + static_cast<std::size_t>(stride - image.Width()), 0);
    }
    return out;
}

// An 18-byte header, unpadded rows and a 26-byte footer. Width and height are stored in 16 bits,
// so neither may exceed 65535.
Bytes EncodeTga32(const Image& image) {
    Bytes out;
    out.push_back(0);               // no image ID
    out.push_back(0);               // no colour map
    out.push_back(2);               // uncompressed true colour
    out.resize(out.size() + 5, 0);  // colour-map specification
    PutU16(out, 0);                 // x origin
    PutU16(out, 0);                 // y origin
    PutU16(out, static_cast<unsigned>(image.Width()));
    PutU16(out, static_cast<unsigned>(image.Height()));
    out.push_back(32);
    out.push_back(8);  // eight alpha bits, bottom-left origin
    for (int y = image.Height() - 1; y >= 0; --y) {
        for (int x = 0; x < image.Width(); ++x) {
            const Rgba& p = image.At(x, y);
            out.insert(out.end(), {p.b, p.g, p.r, p.a});
        }
    }
    PutU32(out, 0);  // no extension area
    PutU32(out, 0);  // no developer directory
    // This signature and its closing zero must be the last 18 bytes, as readers recognise the
    // footer by them.
    for (char c : std::string_view("TRUEVISION-XFILE.")) out.push_back(static_cast<std::uint8_t>(c));
    out.push_back(0);
    return out;
}

Bytes EncodePng(const Image& image) {
    Bytes raw;
    for (int y = 0; y < image.Height(); ++y) {
        // Every row starts with its filter type, so a row takes 1 + 4 * width bytes before
        // compression.
        raw.push_back(0);  // no row filter
        for (int x = 0; x < image.Width(); ++x) {
            const Rgba& p = image.At(x, y);
            raw.insert(raw.end(), {p.r, p.g, p.b, p.a});
        }
    }
    // An upper bound for the buffer; compress2 replaces it with the size really used, to which the
    // buffer is then cut.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
        throw std::runtime_error("zlib compression failed");
    packed.resize(packedSize);

    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&out](const char* type, const Bytes& data) {
        PutU32Be(out, static_cast<std::uint32_t>(data.size()));
        // Taken after the length field, because the checksum covers the type and the data but not
        // the length. With empty data, as in IEND, it covers the four type letters alone.
        const std::size_t start = out.size();
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), data.begin(), data.end());
        const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
        PutU32Be(out, static_cast<std::uint32_t>(crc));
    };
    Bytes header;
    PutU32Be(header, static_cast<std::uint32_t>(image.Width()));
    PutU32Be(header, static_cast<std::uint32_t>(image.Height()));
    // With the two sizes before them, these bytes make up the 13 that IHDR must have.
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    chunk("IHDR", header);
    chunk("IDAT", packed);
    chunk("IEND", {});
    return out;
}

// Replaces an existing file and creates missing folders; failures are thrown.
void WriteFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this one test covers opening and
    // writing.
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace gen
