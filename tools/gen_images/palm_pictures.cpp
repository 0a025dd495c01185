/*
 * Draws two fixed palm designs as 128 x 128 cut-out pictures. The painter turns a design's trunk
 * and fronds into polylines once, then answers for one point at a time, so the picture comes from
 * distance tests against those curves and not from drawn strokes. Layers are tried from front to
 * back and the first that covers the point wins; a point that none covers gets an empty Paint.
 */
#include "palm_pictures.h"

#include <cmath>
#include <vector>

#include "procedural.h"
#include "shapes.h"

namespace gen {
namespace {
constexpr double kPi = 3.14159265358979323846;
}  // namespace

namespace {

class PalmPainter {
public:
    // Angles are in degrees, counter-clockwise from the right; the sine is negated because y grows
    // downwards. Droop lowers the tip but lifts the control point by a quarter as much, so the
    // frond arches. With the top at (61, 40), angle 200, length 50 and droop 30 give a tip near
    // (14, 87) and a control point near (33, 43).
    explicit PalmPainter(const PalmDesign& d) : m_design(d), m_trunk(Bezier(d.base, d.bend, d.top)) {
        for (const Frond& f : d.fronds) {
            const double a = f.angle * kPi / 180;
            const Point dir{std::cos(a), -std::sin(a)};
            const Point tip{d.top.x + dir.x * f.length, d.top.y + dir.y * f.length + f.droop};
            const Point control{d.top.x + dir.x * f.length * 0.6, d.top.y + dir.y * f.length * 0.6 - f.droop * 0.25};
            m_fronds.push_back(Bezier(d.top, control, tip, 40));
        }
    }

    Paint operator()(Point p) const {
        Paint result = FrondsAt(p, true);
        if (result.covered) return result;
        if (const Paint c = CoconutAt(p); c.covered) return c;
        if (const Paint t = TrunkAt(p); t.covered) return t;
        return FrondsAt(p, false);
    }

private:
    Paint TrunkAt(Point p) const {
        const Nearest n = m_trunk.NearestTo(p);
        const double half = Lerp(m_design.baseWidth, m_design.topWidth, n.along) / 2;
        if (n.distance > half || n.along >= 0.999) return {};
        // Rings of old leaf scars, and light from the upper right across the round trunk.
        const double ring = std::fmod(n.along * 22 + 0.3 * ValueNoise2(p.x / 3, p.y / 3, m_design.seed), 1.0);
        const Point axis = m_trunk.At(n.along);
        const double side = (p.x - axis.x) / half;  // -1 .. 1 across the trunk
        double shade = 0.8 + 0.25 * side;
        // The ring value runs from 0 to 1 about 22 times up the trunk, and the first 22% of each
        // run is darkened.
        if (ring < 0.22) shade *= 0.72;
        return {true, Scale(m_design.bark, shade)};
    }

    Paint CoconutAt(Point p) const {
        // Where coconuts overlap, the earlier entry covers the later one, the reverse of the
        // fronds.
        for (const Point& c : m_design.coconuts) {
            const double dx = p.x - (m_design.top.x + c.x), dy = p.y - (m_design.top.y + c.y);
            const double r = std::hypot(dx, dy);
            if (r < 3.6) return {true, Scale(Colour{112, 84, 36}, 0.75 + 0.35 * (-dx - dy) / 7.2)};
        }
        return {};
    }

    Paint FrondsAt(Point p, bool front) const {
        // Later fronds lie over earlier ones.
        for (std::size_t i = m_fronds.size(); i-- > 0;) {
            // The constructor pushes one polyline per frond in the same order, so one index serves
            // both lists.
            const Frond& f = m_design.fronds[i];
            if (f.front != front) continue;
            const Nearest n = m_fronds[i].NearestTo(p);
            const double t = n.along;
            if (t < 0.04 || t > 0.995) continue;
            // The cap at 1 keeps the sine from going negative, which pow would turn into NaN. It
            // also shrinks the blade to almost nothing from t = 0.926 on. At t = 0.5 a width of 7
            // gives about 5.7.
            const double blade = f.width * std::pow(std::sin(kPi * std::min(1.0, t * 1.08)), 0.6) * (1 - 0.35 * t);
            if (n.distance > blade) continue;
            // Leaflets: slanted strips towards the tip, with narrow gaps between them.
            const double leaflet = std::fmod(t * 18 + n.distance / std::max(blade, 1.0) * 0.9, 1.0);
            const bool spine = n.distance < 1.0;
            // The spine and the inner 30% of the blade stay solid, so leaflets remain attached.
            // Moving on to the next frond lets lower ones show through the gaps.
            if (!spine && leaflet > 0.72 && n.distance > blade * 0.3) continue;
            const double tone = 0.85 + 0.2 * (n.distance / std::max(blade, 1.0)) - (f.front ? 0 : 0.12);
            Colour c = Mix(m_design.leaf, m_design.leafTip, t);
            if (spine) c = Mix(c, Colour{170, 170, 70}, 0.45);
            return {true, Scale(c, tone)};
        }
        return {};
    }

    const PalmDesign& m_design;
    Polyline m_trunk;
    std::vector<Polyline> m_fronds;
};

}  // namespace

PalmDesign PalmOfKindOne() {
    return {{64, 128},
            {60, 80},
            {61, 40},
            9,
            5,
            {{168, 58, 26, 7, false},
             {12, 60, 24, 7, false},
             {120, 30, 6, 6, false},
             {65, 32, 4, 6, false},
             {200, 50, 30, 7, true},
             {-20, 52, 32, 7, true},
             {145, 46, 22, 7, true},
             {35, 48, 20, 7, true},
             {250, 26, 24, 5, true},
             {290, 28, 22, 5, true}},
            {{-4, 5}, {3, 6}, {0, 9}},
            {40, 112, 36},
            {96, 160, 52},
            {124, 92, 56},
            11};
}

PalmDesign PalmOfKindTwo() {
    // The second frond's tip falls near x = 127.8, so a longer one would run off the picture.
    return {{66, 128},
            {40, 92},
            {72, 44},
            8,
            4,
            {{172, 66, 26, 6, false},
             {5, 56, 36, 6, false},
             {95, 26, 2, 5, false},
             {215, 52, 38, 6, true},
             {-35, 50, 40, 6, true},
             {150, 56, 24, 6, true},
             {30, 52, 26, 6, true},
             {125, 36, 14, 5, true},
             {60, 38, 12, 5, true},
             {265, 30, 28, 4, true}},
            {{-3, 6}, {4, 5}},
            {56, 124, 40},
            {130, 168, 60},
            {112, 80, 50},
            23};
}

// The island fitting takes its palm shadow samples from the opaque texels here, so a changed
// design can also change the terrain.
Image PaintPalm(const PalmDesign& design) {
    // The painter holds a reference to the design, which must outlive it.
    const PalmPainter painter(design);
    return PaintCutOut(128, 128, [&](Point p) { return painter(p); });
}

}  // namespace gen
