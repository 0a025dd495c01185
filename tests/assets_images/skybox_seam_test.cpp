// The five sky faces drawn with the sky box's texture corners: neighbouring faces show the
// same colour along their shared edge, the sides fade into haze towards their lower edge and
// the top is blue sky.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "platform/resource_ids.h"
#include "resource_views.h"

namespace {

struct P3 {
    double x, y, z;
};
struct Corner {
    P3 p;
    double s, t;
};
struct Face {
    int id;
    std::array<Corner, 4> corners;
};

constexpr P3 lo{-2000, -1790, -2000}, hi{2000, 2210, 2000};
const Face kFaces[] = {
    {105,
     {{{{hi.x, hi.y, lo.z}, 0, 1},
       {{hi.x, hi.y, hi.z}, 0, 0},
       {{lo.x, hi.y, hi.z}, 1, 0},
       {{lo.x, hi.y, lo.z}, 1, 1}}}},
    {104,
     {{{{hi.x, lo.y, lo.z}, 1, 0},
       {{hi.x, hi.y, lo.z}, 1, 1},
       {{lo.x, hi.y, lo.z}, 0, 1},
       {{lo.x, lo.y, lo.z}, 0, 0}}}},
    {108,
     {{{{lo.x, lo.y, hi.z}, 1, 0},
       {{lo.x, hi.y, hi.z}, 1, 1},
       {{hi.x, hi.y, hi.z}, 0, 1},
       {{hi.x, lo.y, hi.z}, 0, 0}}}},
    {109,
     {{{{lo.x, hi.y, lo.z}, 1, 1},
       {{lo.x, hi.y, hi.z}, 0, 1},
       {{lo.x, lo.y, hi.z}, 0, 0},
       {{lo.x, lo.y, lo.z}, 1, 0}}}},
    {110,
     {{{{hi.x, lo.y, lo.z}, 0, 0},
       {{hi.x, lo.y, hi.z}, 1, 0},
       {{hi.x, hi.y, hi.z}, 1, 1},
       {{hi.x, hi.y, lo.z}, 0, 1}}}},
};

P3 Lerp(P3 a, P3 b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t}; }
double Dot(P3 a, P3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
P3 Sub(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

const Corner& CornerAt(const Face& f, double s, double t) {
    return *std::find_if(f.corners.begin(), f.corners.end(), [&](const Corner& c) { return c.s == s && c.t == t; });
}
P3 WorldPoint(const Face& f, double s, double t) {
    return Lerp(Lerp(CornerAt(f, 0, 0).p, CornerAt(f, 1, 0).p, s), Lerp(CornerAt(f, 0, 1).p, CornerAt(f, 1, 1).p, s),
                t);
}
// The face's (s, t) at a world point on it, or nothing when the point is not on the face.
std::optional<std::pair<double, double>> TextureAt(const Face& f, P3 p) {
    const P3 o = CornerAt(f, 0, 0).p, su = Sub(CornerAt(f, 1, 0).p, o), tu = Sub(CornerAt(f, 0, 1).p, o);
    const P3 d = Sub(p, o);
    const double s = Dot(d, su) / Dot(su, su), t = Dot(d, tu) / Dot(tu, tu);
    const P3 back = WorldPoint(f, s, t);
    if (std::abs(back.x - p.x) + std::abs(back.y - p.y) + std::abs(back.z - p.z) > 1e-6) return std::nullopt;
    if (s < -1e-9 || s > 1 + 1e-9 || t < -1e-9 || t > 1 + 1e-9) return std::nullopt;
    return std::pair{std::clamp(s, 0.0, 1.0), std::clamp(t, 0.0, 1.0)};
}

// Bilinear sample, texel centres at s = x / (width - 1): the edge texels sit on the edge.
assets::Rgb Sample(const assets::Dib24& image, double s, double t) {
    const double x = s * (image.Width() - 1), row = t * (image.Height() - 1);
    const int x0 = std::min(static_cast<int>(x), image.Width() - 2),
              r0 = std::min(static_cast<int>(row), image.Height() - 2);
    const double fx = x - x0, fr = row - r0;
    auto at = [&](int xx, int rr) { return image.At(xx, image.Height() - 1 - rr); };
    auto mix = [&](auto get) {
        return static_cast<int>(std::lround((get(at(x0, r0)) * (1 - fx) + get(at(x0 + 1, r0)) * fx) * (1 - fr) +
                                            (get(at(x0, r0 + 1)) * (1 - fx) + get(at(x0 + 1, r0 + 1)) * fx) * fr));
    };
    return {mix([](assets::Rgb c) { return c.r; }), mix([](assets::Rgb c) { return c.g; }),
            mix([](assets::Rgb c) { return c.b; })};
}

TEST(SkyBox, NeighbouringFacesMeetWithoutASeam) {
    int edges = 0;
    for (const Face& a : kFaces) {
        const assets::Dib24 imageA(assets::Resource("BITMAP", a.id));
        for (const Face& b : kFaces) {
            if (a.id == b.id) continue;
            const assets::Dib24 imageB(assets::Resource("BITMAP", b.id));
            int shared = 0, worst = 0;
            double total = 0;
            for (int i = 0; i <= 200; ++i) {
                const double u = i / 200.0;
                for (auto [s, t] : {std::pair{u, 0.0}, {u, 1.0}, {0.0, u}, {1.0, u}}) {
                    const auto onB = TextureAt(b, WorldPoint(a, s, t));
                    if (!onB) continue;
                    ++shared;
                    const auto ca = Sample(imageA, s, t), cb = Sample(imageB, onB->first, onB->second);
                    const int miss = std::max({std::abs(ca.r - cb.r), std::abs(ca.g - cb.g), std::abs(ca.b - cb.b)});
                    worst = std::max(worst, miss);
                    total += miss;
                }
            }
            if (shared < 100) continue;  // not neighbours (or only a corner)
            ++edges;
            // The faces differ in size by a texel or two, so a sharp cloud edge may fall a
            // fraction of a texel apart on the two sides; a seam would show all along the edge.
            EXPECT_LE(total / shared, 2.0) << "seam between " << a.id << " and " << b.id;
            EXPECT_LE(worst, 16) << "seam between " << a.id << " and " << b.id;
        }
    }
    EXPECT_EQ(edges, 2 * 8) << "each of the 8 edges of the open box seen from both sides";
}

TEST(SkyBox, SidesFadeIntoHazeBelowAndTheTopIsBlue) {
    for (int id : {104, 108, 109, 110}) {
        SCOPED_TRACE(id);
        const assets::Dib24 side(assets::Resource("BITMAP", id));
        double hazeSpread = 0, topBlue = 0;
        for (int i = 0; i < 50; ++i) {
            const double s = i / 49.0;
            const auto low = side.AtTexture(s, 0.02), high = side.AtTexture(s, 0.98);
            hazeSpread += std::max({low.r, low.g, low.b}) - std::min({low.r, low.g, low.b});
            EXPECT_GT(std::min({low.r, low.g, low.b}), 150) << "pale haze at the lower edge";
            topBlue += high.b - high.r;
        }
        EXPECT_LT(hazeSpread / 50, 40) << "haze is nearly grey";
        EXPECT_GT(topBlue / 50, 25) << "blue sky above (paler on the sun's side)";
    }
    const assets::Dib24 top(assets::Resource("BITMAP", kPictureSkyTop));
    double blue = 0;
    for (int y = 0; y < 510; y += 10)
        for (int x = 0; x < 510; x += 10) blue += top.At(x, y).b - top.At(x, y).r;
    EXPECT_GT(blue / (51 * 51), 30);
}

}  // namespace
