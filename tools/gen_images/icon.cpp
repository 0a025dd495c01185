/*
 * Draws the icon twice from one set of constants, as sampled pixels and as SVG text, and supplies
 * the palm that can also be painted alone. The PalmShape constructor turns a sketch into polylines
 * with bounding boxes; Paint tests single points against them, while IconSvg walks the same lines
 * and half-width functions to write outlines. Both routes stack sky, sea, sun, sand, trunk and
 * fronds in that order, so a new shape or a changed order must go into PaintIcon and IconSvg
 * alike. Shapes are fractions of the side, but the palm works in hundredths, which are also the
 * SVG's view box units.
 */
#include "icon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace gen {
namespace {

constexpr double kPi = 3.14159265358979323846;

const Colour kLeafDark{30, 96, 40}, kLeafLight{70, 140, 50}, kBark{112, 84, 52};

}  // namespace

// Frond i has the same index in m_fronds, m_tips and m_frondBoxes, so the loop must fill all three
// in step.
PalmShape::PalmShape(const PalmSketch& sketch)
    : m_sketch(sketch), m_trunk(Bezier(sketch.foot, sketch.bend, sketch.top, 16)) {
    const PalmSketch& p = m_sketch;
    // The largest value FrondHalfWidth can return, as a sine is at most 1. If that formula grows
    // and this one does not, the boxes cut the fronds' edges off in Paint.
    const double widest = p.scale * 0.16 + 0.4;
    for (int i = 0; i < kFronds; ++i) {
        const double a = (i * 45 + 10) * kPi / 180;
        // The sine is negated because y grows downwards: frond 2, at 100 degrees, points up.
        const Point dir{std::cos(a), -std::sin(a)};
        // The factor cycles through 0.9, 1.1 and 1.3, so with scale 30 the first three fronds
        // measure 27, 33 and 39.
        const double len = p.scale * (0.9 + 0.2 * ((i * 7) % 3));
        // The tip is lowered by 0.45 of the length while the control point is raised by 0.15,
        // which makes the frond arch up first and then droop.
        const Point tip{p.top.x + dir.x * len, p.top.y + dir.y * len + len * 0.45};
        const Point ctrl{p.top.x + dir.x * len * 0.6, p.top.y + dir.y * len * 0.6 - len * 0.15};
        const auto n = static_cast<std::size_t>(i);
        m_fronds.push_back(Bezier(p.top, ctrl, tip, 12));
        m_tips[n] = tip;
        // The curve stays inside the triangle of its three points.
        m_frondBoxes[n] = {std::min({p.top.x, ctrl.x, tip.x}) - widest, std::min({p.top.y, ctrl.y, tip.y}) - widest,
                           std::max({p.top.x, ctrl.x, tip.x}) + widest, std::max({p.top.y, ctrl.y, tip.y}) + widest};
    }
}

// Widest at about 0.45 of the way. From 1 / 1.1, about 0.91, the sine stays at zero and the fixed
// 0.4 alone keeps the tip visible. That 0.4 is in the sketch's units and does not scale with the
// palm.
double PalmShape::FrondHalfWidth(double along) const {
    return m_sketch.scale * 0.16 * std::sin(kPi * std::min(1.0, along * 1.1)) + 0.4;
}

// Tapers to 60 percent at the top: the icon's 4.5 at the foot becomes 2.7.
double PalmShape::TrunkHalfWidth(double along) const { return m_sketch.width * (1 - 0.4 * along); }

// The first hit wins, which is what puts lower-numbered fronds on top. The colour is written only
// when the result is true.
bool PalmShape::Paint(Point q, Colour& colour) const {
    for (int i = 0; i < kFronds; ++i) {
        const Box& box = m_frondBoxes[static_cast<std::size_t>(i)];
        // Spares the costly nearest-point search for points that are too far away to lie on this
        // frond.
        if (q.x < box.left || q.x > box.right || q.y < box.top || q.y > box.bottom) continue;
        const Nearest n = Frond(i).NearestTo(q);
        if (n.distance < FrondHalfWidth(n.along)) {
            colour = FrondColour(n.along);
            return true;
        }
    }
    const Nearest n = m_trunk.NearestTo(q);
    if (n.distance < TrunkHalfWidth(n.along)) {
        colour = TrunkColour(n.along);
        return true;
    }
    return false;
}

Colour FrondColour(double along) { return Mix(kLeafDark, kLeafLight, along); }

// The fraction of the current tenth decides: 0.32 gives 0.2 and is dark, 0.35 gives 0.5 and is
// light. The 0.3 must agree with kTrunkRingLength, from which the SVG draws its rings.
Colour TrunkColour(double along) { return Scale(kBark, std::fmod(along * 10, 1.0) < 0.3 ? 0.75 : 1.0); }

namespace {

// The icon's shapes, in fractions of its side from the top-left corner.
constexpr double kHalfSide = 0.32, kCorner = 0.18;  // the rounded square: a 0.64 core, rounded by 0.18
// These must add up to 1, so that the sea ends exactly at the bottom edge in both pictures.
constexpr double kHorizon = 0.72, kSeaDepth = 0.28;
const Colour kSkyTop{40, 120, 210}, kSkyLow{150, 210, 240}, kSeaHigh{30, 170, 190}, kSeaLow{16, 90, 150};
constexpr Point kSun{0.78, 0.24};
constexpr double kSunRadius = 0.09;
const Colour kSunColour{255, 222, 90};
constexpr Point kIslet{0.5, 0.82};
// The ellipse spans 0.73 to 0.91 in height, so the shore line cuts its lower part off and leaves a
// flat waterline.
constexpr double kIsletRadiusX = 0.36, kIsletRadiusY = 0.09, kShoreLine = 0.84;  // sand above the shore line only
const Colour kSand{236, 210, 140};
// In hundredths of the side, the units of the palm's own numbers.
constexpr double kPalmUnits = 100;

// The palm is scaled up to hundredths because the frond width adds a fixed 0.4 units, which would
// be 40 percent of the side if the units were fractions.
PalmShape IconPalm() {
    const PalmSketch palm{{0.47, 0.80}, {0.42, 0.56}, {0.56, 0.32}, 0.045, 0.30};
    return PalmShape({{palm.foot.x * 100, palm.foot.y * 100},
                      {palm.bend.x * 100, palm.bend.y * 100},
                      {palm.top.x * 100, palm.top.y * 100},
                      palm.width * 100,
                      palm.scale * 100});
}

}  // namespace

Image PaintIcon(int size) {
    constexpr int kGrid = 4;
    const PalmShape palm = IconPalm();
    Image image(size, size, {0, 0, 0, 0});
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double r = 0, g = 0, b = 0;
            int covered = 0;
            for (int sy = 0; sy < kGrid; ++sy)
                for (int sx = 0; sx < kGrid; ++sx) {
                    // Samples sit at the centres of a 4 x 4 grid within the pixel, as fractions of
                    // the side.
                    const Point p{(x + (sx + 0.5) / kGrid) / size, (y + (sy + 0.5) / kGrid) / size};
                    const double qx = std::max(0.0, std::abs(p.x - 0.5) - kHalfSide);
                    const double qy = std::max(0.0, std::abs(p.y - 0.5) - kHalfSide);
                    // Distance beyond the inner core; 0.32 + 0.18 reaches the border, so only
                    // corners are cut. At (0.02, 0.02) both excesses are 0.16, their hypotenuse is
                    // 0.226, and the sample is outside.
                    if (std::hypot(qx, qy) > kCorner) continue;
                    Colour c;
                    if (p.y < kHorizon)
                        c = Mix(kSkyTop, kSkyLow, p.y / kHorizon);
                    else
                        c = Mix(kSeaHigh, kSeaLow, (p.y - kHorizon) / kSeaDepth);
                    const double sun = std::hypot(p.x - kSun.x, p.y - kSun.y);
                    if (sun < kSunRadius) c = kSunColour;
                    const double ix = (p.x - kIslet.x) / kIsletRadiusX, iy = (p.y - kIslet.y) / kIsletRadiusY;
                    if (ix * ix + iy * iy < 1 && p.y < kShoreLine) c = kSand;
                    Colour pc;
                    if (palm.Paint({p.x * kPalmUnits, p.y * kPalmUnits}, pc)) c = pc;
                    r += c.r;
                    g += c.g;
                    b += c.b;
                    ++covered;
                }
            // Keeps the transparent fill and avoids dividing by zero below.
            if (covered == 0) continue;
            // Colour is averaged over the covered samples only and coverage goes into alpha, so
            // edge pixels are not darkened by the empty ones. Four covered samples of 16 give an
            // alpha of 63.75 before rounding.
            image.At(x, y) = ToRgba({r / covered, g / covered, b / covered}, 255.0 * covered / (kGrid * kGrid));
        }
    return image;
}

namespace {

// Numbers of the picture with two decimals at most, the same text on every machine.
std::string Num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    // Stripping zeros stops at the point, so 30.00 becomes 30 and not 3; 12.50 becomes 12.5.
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

std::string Hex(Colour c) {
    const Rgba v = ToRgba(c);
    // Exactly room for the hash sign, six digits and the terminating zero.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", v.r, v.g, v.b);
    return text;
}

std::string Units(double fraction) { return Num(fraction * kPalmUnits); }

// The band of a line between two places along it, as wide on each side as halfWidth says:
// one closed path, out along the left side and back along the right.
template <class HalfWidth>
std::string Band(const Polyline& line, double from, double to, int steps, HalfWidth halfWidth) {
    std::vector<Point> left, right;
    for (int k = 0; k <= steps; ++k) {
        const double a = from + (to - from) * k / steps;
        const Point at = line.At(a), ahead = line.At(std::min(1.0, a + 1e-3)),
                    behind = line.At(std::max(0.0, a - 1e-3));
        // The direction comes from two close neighbours, one-sided at the line's ends. They must
        // not coincide, since the next step divides by their distance.
        const double tx = ahead.x - behind.x, ty = ahead.y - behind.y, length = std::hypot(tx, ty);
        // The direction turned by a quarter and stretched to the half-width: (0.03, 0.04) with h =
        // 5 gives (-4, 3).
        const double h = halfWidth(a), nx = -ty / length * h, ny = tx / length * h;
        left.push_back({at.x + nx, at.y + ny});
        right.push_back({at.x - nx, at.y - ny});
    }
    std::string d;
    for (std::size_t i = 0; i < left.size(); ++i) d += (i == 0 ? "M" : " L") + Num(left[i].x) + " " + Num(left[i].y);
    // Testing before decrementing lets the unsigned index reach 0 without wrapping round.
    for (std::size_t i = right.size(); i-- > 0;) d += " L" + Num(right[i].x) + " " + Num(right[i].y);
    return d + " Z";
}

// Coordinates are in view box units, not relative to the filled shape, and the id must match the
// url reference in that shape's fill.
std::string Gradient(const std::string& id, Point from, Point to, Colour a, Colour b) {
    return "    <linearGradient id=\"" + id + "\" gradientUnits=\"userSpaceOnUse\" x1=\"" + Num(from.x) + "\" y1=\"" +
           Num(from.y) + "\" x2=\"" + Num(to.x) + "\" y2=\"" + Num(to.y) +
           "\">\n      <stop offset=\"0\" stop-color=\"" + Hex(a) + "\"/>\n      <stop offset=\"1\" stop-color=\"" +
           Hex(b) + "\"/>\n    </linearGradient>\n";
}

}  // namespace

std::string IconSvg() {
    const PalmShape palm = IconPalm();
    const PalmSketch& sketch = palm.Sketch();
    // Kept apart because each frond adds to both; they are joined only at the end.
    std::string defs, shapes;
    defs +=
        "    <clipPath id=\"square\"><rect width=\"100\" height=\"100\" rx=\"" + Units(kCorner) + "\"/></clipPath>\n";
    defs += "    <clipPath id=\"shore\"><rect width=\"100\" height=\"" + Units(kShoreLine) + "\"/></clipPath>\n";
    defs += Gradient("sky", {0, 0}, {0, kHorizon * kPalmUnits}, kSkyTop, kSkyLow);
    defs += Gradient("sea", {0, kHorizon * kPalmUnits}, {0, kPalmUnits}, kSeaHigh, kSeaLow);
    shapes += "    <rect width=\"100\" height=\"" + Units(kHorizon) + "\" fill=\"url(#sky)\"/>\n";
    shapes += "    <rect y=\"" + Units(kHorizon) + "\" width=\"100\" height=\"" + Units(kSeaDepth) +
              "\" fill=\"url(#sea)\"/>\n";
    shapes += "    <circle cx=\"" + Units(kSun.x) + "\" cy=\"" + Units(kSun.y) + "\" r=\"" + Units(kSunRadius) +
              "\" fill=\"" + Hex(kSunColour) + "\"/>\n";
    shapes += "    <ellipse cx=\"" + Units(kIslet.x) + "\" cy=\"" + Units(kIslet.y) + "\" rx=\"" +
              Units(kIsletRadiusX) + "\" ry=\"" + Units(kIsletRadiusY) + "\" fill=\"" + Hex(kSand) +
              "\" clip-path=\"url(#shore)\"/>\n";
    // The trunk: light bark with round ends, then its dark rings over it.
    const auto trunkWidth = [&](double along) { return palm.TrunkHalfWidth(along); };
    shapes += "    <path d=\"" + Band(palm.Trunk(), 0, 1, 48, trunkWidth) + "\" fill=\"" + Hex(TrunkColour(0.05)) +
              "\"/>\n";  // 0.05: between two rings
    // Discs round the ends as Paint's distance test does. Both take the dark ring colour, since 0
    // and 1 each start a tenth.
    for (const auto& [end, along] : {std::pair{sketch.foot, 0.0}, std::pair{sketch.top, 1.0}})
        shapes += "    <circle cx=\"" + Num(end.x) + "\" cy=\"" + Num(end.y) + "\" r=\"" +
                  Num(palm.TrunkHalfWidth(along)) + "\" fill=\"" + Hex(TrunkColour(along)) + "\"/>\n";
    // Rings run from 0 to 0.03, then 0.1 to 0.13, up to 0.9 to 0.93.
    for (int ring = 0; ring < 10; ++ring)
        shapes += "    <path d=\"" + Band(palm.Trunk(), ring / 10.0, ring / 10.0 + kTrunkRingLength, 2, trunkWidth) +
                  "\" fill=\"" + Hex(TrunkColour(ring / 10.0)) + "\"/>\n";
    // The fronds over the trunk, the first on top; each darkens towards the crown.
    for (int i = PalmShape::kFronds - 1; i >= 0; --i) {
        // Counting down matters: SVG paints later shapes over earlier ones, so frond 0 must come
        // last to match Paint.
        const std::string id = "frond" + std::to_string(i);
        defs += Gradient(id, sketch.top, palm.FrondTip(i), FrondColour(0), FrondColour(1));
        shapes += "    <path d=\"" +
                  Band(palm.Frond(i), 0, 1, 24, [&](double along) { return palm.FrondHalfWidth(along); }) +
                  "\" fill=\"url(#" + id + ")\"/>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"512\" height=\"512\" viewBox=\"0 0 100 100\">\n"
           "  <title>Palmcrest</title>\n  <defs>\n" +
           defs + "  </defs>\n  <g clip-path=\"url(#square)\">\n" + shapes + "  </g>\n</svg>\n";
}

}  // namespace gen
