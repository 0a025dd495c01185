// Writes the About box's pictures and the window's icon and cursor:
//   images/title.dib   bitmap 168, 110 x 40, 8 bits with a palette: the title in red pixel letters
//   images/islet.dib   bitmap 170, 326 x 253, 24 bits: a palm islet in a turquoise sea
//   images/hand.cursor cursor 142: a hand with the index finger up, hot spot at the top-left pixel
//   icons/palmcrest-<size>.png  the window's and the desktop's icon, every size of gen::kIconSizes
//   icons/palmcrest.svg         the same icon, scalable, for the desktop only
//
// The cursor is one cursor image, as the About box's pointer decoder reads it (all numbers
// little-endian):
//   uint16 hot spot x (0), uint16 hot spot y (0), counted from the top-left pixel;
//   a 40-byte bitmap info header: width 32, height 64 (the colour rows and the mask rows
//   together), 1 plane, 1 bit per pixel, uncompressed, 256 bytes of pixels, 2 colours;
//   the palette: black, white (blue, green, red, 0 each);
//   32 colour rows, then 32 AND-mask rows, each 4 bytes, bottom row first, leftmost pixel in
//   the most significant bit. Mask 1 with colour black: transparent; mask 0: the colour.
//
// Usage: gen_ui <resources folder>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "icon.h"
#include "image.h"
#include "procedural.h"
#include "shapes.h"
#include "tools/generator_main.h"

namespace {

using gen::Colour;
using gen::Point;

// ---- Title ---------------------------------------------------------------------------------

// A 5 x 7 pixel font for the letters the title needs.
std::array<std::string_view, 7> Glyph(char c) {
    switch (c) {
        case 'A': return {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"};
        case 'C': return {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."};
        case 'D': return {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."};
        case 'E': return {"#####", "#....", "#....", "####.", "#....", "#....", "#####"};
        case 'I': return {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."};
        case 'L': return {"#....", "#....", "#....", "#....", "#....", "#....", "#####"};
        case 'M': return {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"};
        case 'N': return {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"};
        case 'P': return {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."};
        case 'R': return {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"};
        case 'S': return {".####", "#....", "#....", ".###.", "....#", "....#", "####."};
        case 'T': return {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."};
        case 'V': return {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."};
        case 'W': return {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"};
        default: return {".....", ".....", ".....", ".....", ".....", ".....", "....."};
    }
}

// Palette indices of the title picture.
enum : std::uint8_t { kGrey = 0, kRed = 1, kDarkRed = 2, kDarkGrey = 3 };

void PutText(gen::Image& image, std::string_view text, int scale, int x0, int y0, std::uint8_t index, int gap) {
    int x = x0;
    for (char c : text) {
        const auto glyph = Glyph(c);
        for (int gy = 0; gy < 7; ++gy)
            for (int gx = 0; gx < 5; ++gx)
                if (glyph[static_cast<std::size_t>(gy)][static_cast<std::size_t>(gx)] == '#')
                    for (int sy = 0; sy < scale; ++sy)
                        for (int sx = 0; sx < scale; ++sx)
                            image.At(x + gx * scale + sx, y0 + gy * scale + sy).r = index;
        x += 5 * scale + gap;
    }
}

int TextWidth(std::string_view text, int scale, int gap) {
    return static_cast<int>(text.size()) * (5 * scale + gap) - gap;
}

gen::Bytes MakeTitle() {
    gen::Image image(110, 40, {kGrey, 0, 0, 255});
    const std::string_view title = "PALMCREST", subtitle = "ISLAND VIEWER";
    const int x = (110 - TextWidth(title, 2, 2)) / 2;
    PutText(image, title, 2, x + 1, 7, kDarkRed, 2);  // drop shadow one pixel down and right
    PutText(image, title, 2, x, 6, kRed, 2);
    PutText(image, subtitle, 1, (110 - TextWidth(subtitle, 1, 1)) / 2, 27, kDarkGrey, 1);
    const gen::Rgba palette[] = {{192, 192, 192, 0}, {210, 16, 16, 0}, {112, 0, 0, 0}, {80, 80, 80, 0}};
    return gen::EncodeDib8(image, palette);
}

// ---- The islet picture -------------------------------------------------------------------

gen::Image PaintIslet() {
    constexpr int kWidth = 326, kHeight = 253;
    constexpr double kHorizon = 118;
    const gen::PalmShape palms[] = {gen::PalmShape({{150, 150}, {142, 120}, {150, 92}, 2.6, 26}),
                                    gen::PalmShape({{172, 151}, {182, 125}, {195, 104}, 2.3, 22}),
                                    gen::PalmShape({{132, 152}, {122, 136}, {112, 118}, 2.0, 17})};
    gen::Image image(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            Colour sum;
            for (int sy = 0; sy < 2; ++sy)
                for (int sx = 0; sx < 2; ++sx) {
                    const Point p{x + 0.25 + sx * 0.5, y + 0.25 + sy * 0.5};
                    Colour c;
                    if (p.y < kHorizon) {
                        const double h = p.y / kHorizon;
                        c = gen::Mix(Colour{46, 110, 196}, Colour{170, 206, 232}, h * h);
                        const double cloud = gen::SmoothStep(0.55, 0.72, gen::Fbm2(p.x / 40, p.y / 16, 5, 131));
                        const double light = gen::Fbm2(p.x / 40 + 0.2, p.y / 16 - 0.3, 4, 131);
                        c = gen::Mix(c, gen::Mix(Colour{178, 186, 200}, Colour{252, 252, 252}, light),
                                     cloud * (1 - h * 0.5));
                    } else {
                        const double depth = (p.y - kHorizon) / (kHeight - kHorizon);
                        c = gen::Mix(Colour{30, 120, 160}, Colour{64, 200, 196}, std::sqrt(depth));
                        const double ripple = gen::Fbm2(p.x / 9, p.y / 2.5, 3, 137) - 0.5;
                        c = gen::Scale(c, 1 + ripple * 0.2);
                    }
                    // The islet: a low mound of sand with a pale shallow ring round it.
                    const double ix = (p.x - 158) / 70, iy = (p.y - 154) / 12;
                    const double r = std::sqrt(ix * ix + iy * iy);
                    if (r < 1.45 && p.y > kHorizon)
                        c = gen::Mix(c, Colour{120, 224, 210}, 0.6 * gen::SmoothStep(1.45, 1.0, r));
                    const double mound = 154 - 10 * std::max(0.0, 1 - ix * ix);
                    if (std::abs(ix) < 1 && p.y > mound && p.y < 156) {
                        c = gen::Mix(Colour{238, 220, 170}, Colour{200, 176, 120}, gen::SmoothStep(mound, 156, p.y));
                        if (p.y < mound + 3.5 && std::abs(ix) < 0.6) c = Colour{86, 140, 60};  // shrubs
                    }
                    Colour palmColour;
                    for (const gen::PalmShape& palm : palms)
                        if (palm.Paint(p, palmColour)) {
                            c = palmColour;
                            break;
                        }
                    sum = {sum.r + c.r / 4, sum.g + c.g / 4, sum.b + c.b / 4};
                }
            // A soft white vignette, like an old photograph's fading edge.
            const double vx = (x + 0.5 - kWidth / 2.0) / (kWidth / 2.0),
                         vy = (y + 0.5 - kHeight / 2.0) / (kHeight / 2.0);
            const double v = gen::SmoothStep(0.72, 1.12, std::sqrt(vx * vx * 0.9 + vy * vy * 0.9));
            image.At(x, y) = gen::ToRgba(gen::Mix(sum, Colour{255, 255, 255}, v));
        }
    return image;
}

// ---- Cursor ------------------------------------------------------------------------------

// X black outline, o white fill, . transparent. The index fingertip is at the top-left.
constexpr std::array<std::string_view, 32> kHand = {
    ".XXXX...........................", "XooooX..........................", "XooooX..........................",
    "XooooX..........................", "XooooX..........................", "XooooX..........................",
    "XooooXXXXX......................", "XooooXoooXXXXX..................", "XooooXoooXoooXXXX...............",
    "XooooXoooXoooXoooX..............", "XooooXoooXoooXoooX..............", "XooooXoooXoooXoooX..............",
    "XoooooooooooooooooX.............", "XoooooooooooooooooX.............", "XooooXXXXoooooooooX.............",
    "XooooooooXooooooooX.............", "XoooooooooXoooooooX.............", "XooooooooooooooooX..............",
    ".XoooooooooooooooX..............", ".XooooooooooooooX...............", "..XooooooooooooX................",
    "...XoooooooooooX................", "...XoooooooooooX................", "...XXXXXXXXXXXXX................",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................",
};

gen::Bytes MakeCursor() {
    constexpr int kSide = 32, kRowBytes = kSide / 8;
    gen::Bytes out;
    auto put16 = [&out](unsigned v) {
        out.insert(out.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
    };
    auto put32 = [&put16](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    put16(0);  // hot spot x: the top-left pixel, at the fingertip
    put16(0);  // hot spot y
    put32(40);
    put32(kSide);
    put32(2 * kSide);  // colour rows and mask rows
    put16(1);
    put16(1);
    put32(0);
    put32(2 * kSide * kRowBytes);
    put32(0);
    put32(0);
    put32(2);
    put32(0);
    out.insert(out.end(), {0, 0, 0, 0, 255, 255, 255, 0});  // black, white
    for (int mask = 0; mask < 2; ++mask)
        for (int y = kSide - 1; y >= 0; --y)
            for (int byte = 0; byte < kRowBytes; ++byte) {
                std::uint8_t bits = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const char c = kHand[static_cast<std::size_t>(y)][static_cast<std::size_t>(byte * 8 + bit)];
                    const bool set = mask == 0 ? c == 'o' : c == '.';
                    if (set) bits |= static_cast<std::uint8_t>(0x80 >> bit);
                }
                out.push_back(bits);
            }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    return tools::GeneratorMain(argv[0], argc >= 2, "<resources folder>", [&] {
        const std::filesystem::path out = argv[1];
        gen::WriteFile(out / "images/title.dib", MakeTitle());
        gen::WriteFile(out / "images/islet.dib", gen::EncodeDib24(PaintIslet()));
        gen::WriteFile(out / "images/hand.cursor", MakeCursor());
        for (const int size : gen::kIconSizes)
            gen::WriteFile(out / ("icons/palmcrest-" + std::to_string(size) + ".png"),
                           gen::EncodePng(gen::PaintIcon(size)));
        const std::string svg = gen::IconSvg();
        gen::WriteFile(out / "icons/palmcrest.svg",
                       std::span(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size()));
        return 0;
    });
}
