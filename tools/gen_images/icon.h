#pragma once
// The program's icon, a palm on a sandy islet in a rounded square of sky and sea, as pixels at
// any size and as a scalable picture of the same shapes; and the palm sketch it shares with
// the About box's islet picture.

#include <array>
#include <string>
#include <vector>

#include "image.h"
#include "procedural.h"
#include "shapes.h"

namespace gen {

// A palm in silhouette colours: a curved trunk and eight drooping fronds from its top, in the
// picture's own units (pixels of the islet picture, hundredths of the icon's side).
struct PalmSketch {
    Point foot, bend, top;
    double width, scale;  // the trunk's half-width at its foot; the fronds' length
};

// The sketch's curves, made once: a pixel asks each of them how near it lies.
class PalmShape {
public:
    static constexpr int kFronds = 8;
    explicit PalmShape(const PalmSketch& sketch);
    // The palm's colour at q, when q lies on it; fronds cover the trunk, earlier ones later ones.
    bool Paint(Point q, Colour& colour) const;

    [[nodiscard]] const PalmSketch& Sketch() const { return m_sketch; }
    [[nodiscard]] const Polyline& Trunk() const { return m_trunk; }
    [[nodiscard]] const Polyline& Frond(int i) const { return m_fronds[static_cast<std::size_t>(i)]; }
    [[nodiscard]] Point FrondTip(int i) const { return m_tips[static_cast<std::size_t>(i)]; }
    [[nodiscard]] double FrondHalfWidth(double along) const;
    [[nodiscard]] double TrunkHalfWidth(double along) const;

private:
    struct Box {
        double left, top, right, bottom;
    };
    PalmSketch m_sketch;
    Polyline m_trunk;
    std::vector<Polyline> m_fronds;
    std::array<Point, kFronds> m_tips;
    std::array<Box, kFronds> m_frondBoxes;  // no pixel outside a box lies on that frond
};

// The fronds darken towards the crown; the trunk has a dark ring every tenth of its length.
[[nodiscard]] Colour FrondColour(double along);
[[nodiscard]] Colour TrunkColour(double along);
inline constexpr double kTrunkRingLength = 0.03;  // of the trunk's length, from each tenth on (0.3 of a tenth)

// The icon's sizes in pixels: every size of the desktop's hicolor theme from 16 to 512.
inline constexpr std::array<int, 13> kIconSizes = {16, 22, 24, 32, 36, 48, 64, 72, 96, 128, 192, 256, 512};

// The icon, size x size pixels, 4 x 4 samples a pixel; transparent outside the rounded square.
[[nodiscard]] Image PaintIcon(int size);
// The same icon as an SVG document, drawn in a 100 x 100 view box.
[[nodiscard]] std::string IconSvg();

}  // namespace gen
