#pragma once
// The two palm pictures: the scene's textures, and the silhouettes whose shadows the island's
// heights are fitted to.

#include <cstdint>
#include <vector>

#include "image.h"
#include "procedural.h"
#include "shapes.h"

namespace gen {

struct Frond {
    double angle;   // degrees, 0 = to the right, 90 = straight up (picture coordinates)
    double length;  // pixels
    double droop;   // how far the tip falls, pixels
    double width;   // half-width of the leaf at its widest, pixels
    bool front;     // drawn over the trunk's top
};

struct PalmDesign {
    Point base, bend, top;  // the trunk's curve, from the foot on the bottom row to the crown
    double baseWidth, topWidth;
    std::vector<Frond> fronds;
    std::vector<Point> coconuts;  // offsets from the crown
    Colour leaf, leafTip, bark;
    std::uint32_t seed;
};

// A straight, slightly leaning coconut palm with a full, round crown (TGA 102).
[[nodiscard]] PalmDesign PalmOfKindOne();
// A palm whose trunk bows to the left and back, with long, thin, hanging fronds (TGA 121).
[[nodiscard]] PalmDesign PalmOfKindTwo();
// 128 x 128, the trunk's foot on the bottom row near the middle, alpha 255 on the tree and 0
// around it.
[[nodiscard]] Image PaintPalm(const PalmDesign& design);

}  // namespace gen
