// Writes the scene's object pictures: the two palm trees (TGA 102 and 121, 128 x 128), the
// torn red flag (TGA 122, 138 x 94), the sea (bitmap 114) and the crate side (bitmap 120),
// both 256 x 256. The palms and the flag are cut-outs: alpha 255 on the picture, 0 around it.
//
// Usage: gen_textures <resources folder>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "image.h"
#include "palm_pictures.h"
#include "procedural.h"
#include "shapes.h"
#include "tools/generator_main.h"

namespace {

using gen::Colour;
using gen::Paint;
using gen::Point;
constexpr double kPi = 3.14159265358979323846;

// ---- Flag ----------------------------------------------------------------------------------

// Red cloth, the mast at the left edge; the free edge is torn into tongues.
gen::Image PaintFlag() {
    constexpr int kWidth = 138, kHeight = 94;
    struct Tear {
        double y, depth, halfWidth;  // at the free edge, pixels
    };
    const Tear tears[] = {{12, 30, 6}, {33, 22, 5}, {52, 36, 7}, {71, 18, 4}, {84, 26, 5}};
    return gen::PaintCutOut(kWidth, kHeight, [&](Point p) -> Paint {
        const double fray = 3 + 6 * gen::Fbm2(0.5, p.y / 4, 3, 51);
        if (p.x > kWidth - fray) return {};
        for (const Tear& t : tears) {
            const double reach = t.depth * (1 - std::abs(p.y - t.y) / t.halfWidth);
            if (reach > 0 && p.x > kWidth - reach) return {};
        }
        const double u = p.x / kWidth;
        double shade = 0.86 + 0.12 * std::sin(u * 2 * kPi * 2.5 + 0.6) + 0.05 * (gen::ValueNoise2(p.x, p.y, 53) - 0.5);
        if ((static_cast<int>(p.x) + static_cast<int>(p.y)) % 2 == 0) shade *= 0.97;  // weave
        if (p.x < 5) shade *= 0.7;                                                    // the hem round the mast
        return {true, gen::Scale(Colour{206, 26, 30}, shade)};
    });
}

// ---- Sea -----------------------------------------------------------------------------------

// Deep blue under the island, paling to grey haze at the border, with small ripples.
gen::Image PaintSea() {
    gen::Image image(256, 256);
    const Colour deep{20, 68, 138}, open{40, 112, 170}, haze{196, 204, 210};
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const double dx = (x + 0.5 - 128) / 128, dy = (y + 0.5 - 128) / 128;
            const double r = std::hypot(dx, dy);
            Colour c = gen::Mix(deep, open, gen::SmoothStep(0.1, 0.55, r));
            c = gen::Mix(c, haze, gen::SmoothStep(0.5, 1.05, r));
            const double ripple = gen::Fbm2(x / 3.0, y / 9.0, 3, 61) - 0.5;
            const double swell = gen::Fbm2(x / 20.0, y / 14.0, 2, 67) - 0.5;
            c = gen::Scale(c, 1 + ripple * 0.22 + swell * 0.12);
            image.At(x, y) = gen::ToRgba(c);
        }
    return image;
}

// ---- Crate ---------------------------------------------------------------------------------

// A frame of four boards, horizontal planks inside and a brace from bottom left to top right.
gen::Image PaintCrate() {
    constexpr int kSize = 256;
    constexpr double kFrame = 30;  // board width, pixels
    gen::Image image(kSize, kSize);
    const Colour wood{176, 126, 72}, dark{70, 44, 22};
    // Grain along a board: streaks stretched in the board's direction.
    auto grain = [](double along, double across, std::uint32_t seed) {
        return gen::Fbm2(along / 60, across / 2.5, 4, seed);
    };
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            double along = 0, across = 0, edge = 1e9;
            std::uint32_t seed = 0;
            double tint = 1;
            const bool frame = px < kFrame || px > kSize - kFrame || py < kFrame || py > kSize - kFrame;
            // The brace runs from the inner bottom-left corner to the inner top-right corner.
            const double bx = px - kFrame, by = (kSize - kFrame) - py;  // y up
            const double inner = kSize - 2 * kFrame;
            const double braceDistance = std::abs(bx - by) / std::sqrt(2.0);
            if (frame) {
                const bool vertical = px < kFrame || px > kSize - kFrame;  // the side boards run full height
                const bool horizontalBoard = py < kFrame || py > kSize - kFrame;
                if (horizontalBoard && !vertical) {
                    along = px;
                    across = py;
                    seed = py < kFrame ? 71 : 72;
                    edge = std::min(std::fmod(py, kSize - kFrame), kFrame - std::fmod(py, kSize - kFrame));
                    edge = std::min({edge, std::abs(px - kFrame), std::abs(px - (kSize - kFrame))});
                } else if (vertical) {
                    along = py;
                    across = px;
                    seed = px < kFrame ? 73 : 74;
                    edge = px < kFrame ? std::min(px, kFrame - px) : std::min(px - (kSize - kFrame), kSize - px);
                }
                tint = 0.92;
            } else if (braceDistance < kFrame / 2 && bx > -2 && bx < inner + 2) {
                along = (bx + by) / std::sqrt(2.0);
                across = (bx - by) / std::sqrt(2.0);
                seed = 75;
                edge = kFrame / 2 - braceDistance;
                tint = 1.05;
            } else {
                const double plank = (py - kFrame) / (inner / 4);
                const int index = static_cast<int>(plank);
                along = px + index * 57;
                across = py;
                seed = 80 + static_cast<std::uint32_t>(index);
                edge = std::min(plank - index, 1 - (plank - index)) * inner / 4;
                tint = 0.94 + 0.06 * ((index * 37) % 5) / 4.0;
            }
            const double g = grain(along, across, seed);
            Colour c = gen::Scale(wood, tint * (0.88 + 0.45 * (g - 0.5)));
            if (std::fmod(g * 9, 1.0) < 0.12) c = gen::Scale(c, 0.82);  // darker grain lines
            c = gen::Mix(dark, c, gen::SmoothStep(0.0, 3.0, edge));     // gaps and bevels
            image.At(x, y) = gen::ToRgba(c);
        }
    // Nail heads where the boards cross.
    const Point nails[] = {{15, 15},   {241, 15}, {15, 241},  {241, 241}, {15, 128},
                           {241, 128}, {128, 15}, {128, 241}, {45, 211},  {211, 45}};
    for (const Point& n : nails)
        for (int y = -4; y <= 4; ++y)
            for (int x = -4; x <= 4; ++x) {
                const double r = std::hypot(x, y);
                if (r > 3.2) continue;
                const double light = 0.7 + 0.3 * (-x - y) / 6.4;
                image.At(static_cast<int>(n.x) + x, static_cast<int>(n.y) + y) =
                    gen::ToRgba(gen::Scale(Colour{120, 120, 116}, light));
            }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    return tools::GeneratorMain(argv[0], argc >= 2, "<resources folder>", [&] {
        const std::filesystem::path out = std::filesystem::path(argv[1]) / "images";
        gen::WriteFile(out / "palm_round.tga", gen::EncodeTga32(gen::PaintPalm(gen::PalmOfKindOne())));
        gen::WriteFile(out / "palm_bowed.tga", gen::EncodeTga32(gen::PaintPalm(gen::PalmOfKindTwo())));
        gen::WriteFile(out / "flag.tga", gen::EncodeTga32(PaintFlag()));
        gen::WriteFile(out / "sea.dib", gen::EncodeDib24(PaintSea()));
        gen::WriteFile(out / "crate.dib", gen::EncodeDib24(PaintCrate()));
        return 0;
    });
}
