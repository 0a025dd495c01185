// Writes the island: the height field (TERRAIN 112, 456 x 456 bytes, byte 456 * row + column)
// and the ground picture laid over it (bitmap 113, 400 x 320). The picture is stretched once
// over the land, its left edge along -x and its top edge along -z, so pixel (px, py from the
// top) covers column px * 456 / 400 and row py * 456 / 320.
//
// Usage: gen_terrain <resources folder> [--report]
//   --report prints how closely the ground meets each element (feet, bottoms, shadows);
//   with ISLAND_DEBUG=1 in the environment every sample that misses is listed on stderr.

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "image.h"
#include "island_model.h"
#include "procedural.h"
#include "tools/generator_main.h"

namespace {

using gen::Colour;

gen::Image PaintGround(const island::HeightField& field) {
    constexpr int kWidth = 400, kHeight = 320;
    const Colour seaFloor{150, 140, 105}, wetSand{172, 152, 108}, drySand{226, 206, 156};
    const Colour grass{112, 150, 62}, jungle{46, 92, 34}, darkJungle{30, 66, 26};
    gen::Image image(kWidth, kHeight);
    for (int py = 0; py < kHeight; ++py)
        for (int px = 0; px < kWidth; ++px) {
            const double x = (px + 0.5) * island::kSamples / kWidth - island::kOffset;
            const double z = (py + 0.5) * island::kSamples / kHeight - island::kOffset;
            // Irregular borders between the belts, and grain inside them.
            const double wander = (gen::Fbm2(x / 18, z / 18, 4, 31) - 0.5) * 3.0;
            const double grain = gen::Fbm2(x / 2.2, z / 2.2, 3, 37) - 0.5;
            const double h = field.DrawnHeight(x, z) + wander;
            Colour c;
            if (h < 14)
                c = gen::Mix(seaFloor, wetSand, gen::SmoothStep(8, 14, h));
            else if (h < 21)
                c = gen::Mix(wetSand, drySand, gen::SmoothStep(18.5, 21, h));
            else if (h < 25.5)
                c = gen::Mix(drySand, grass, gen::SmoothStep(24, 25.5, h));
            else {
                const double bush = gen::Fbm2(x / 7, z / 7, 4, 41);
                const double density = gen::SmoothStep(27, 31, h) * 0.6 + bush * 0.8 - 0.3;
                c = gen::Mix(grass, jungle, gen::SmoothStep(0.25, 0.6, density));
                c = gen::Mix(c, darkJungle, gen::SmoothStep(0.62, 0.85, density));
            }
            c = gen::Scale(c, 1 + grain * 0.22);
            image.At(px, py) = gen::ToRgba(c);
        }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    return tools::GeneratorMain(argv[0], argc >= 2, "<resources folder> [--report]", [&] {
        const std::filesystem::path out = argv[1];
        std::vector<island::FitReport> report;
        const island::HeightField field = island::BuildIsland(&report);
        gen::WriteFile(out / "images/terrain.raw", field.Bytes());
        gen::WriteFile(out / "images/ground.dib", gen::EncodeDib24(PaintGround(field)));
        if (argc > 2 && std::strcmp(argv[2], "--report") == 0) {
            std::printf("%-8s %8s %8s %8s %8s %8s  (scene units; share)\n", "element", "float", "buried", "hidden",
                        "hanging", "shown");
            for (const auto& r : report)
                std::printf("%-8s %8.2f %8.2f %8.2f %8.2f %8.2f\n", r.element, r.worstFloat, r.worstBuried,
                            r.worstHidden, r.worstHanging, r.shadowShown);
        }
        return 0;
    });
}
