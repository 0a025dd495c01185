// The island's heights against what stands on them: the stated values, the borders, the
// tidal shore, and the elements' feet and shadows on the ground as the terrain strip draws it.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/resource_ids.h"
#include "resource_views.h"

namespace {

constexpr int kSide = 456;
constexpr double kPi = 3.14159265358979323846;

// The sample at (column, row), with the far edge (456) folded onto 448 as the terrain does.
class Heights {
public:
    Heights() : m_bytes(assets::Resource("TERRAIN", kTerrainHeights)) {}
    [[nodiscard]] bool Valid() const { return m_bytes.size() == kSide * kSide; }
    [[nodiscard]] int At(int column, int row) const {
        if (column >= kSide) column -= 8;
        if (row >= kSide) row -= 8;
        return m_bytes[static_cast<std::size_t>(row) * kSide + static_cast<std::size_t>(column)];
    }
    // The ground at world (x, z) as the strip of every 8th sample draws it; each 8 x 8 cell
    // is two triangles split along the diagonal from (c, r) to (c + 8, r + 8).
    [[nodiscard]] double Drawn(double x, double z) const {
        const double u = x + 228, v = z + 228;
        const int c = std::min(static_cast<int>(u / 8), 56) * 8, r = std::min(static_cast<int>(v / 8), 56) * 8;
        const double fu = (u - c) / 8, fv = (v - r) / 8;
        const double h00 = At(c, r), h10 = At(c + 8, r), h01 = At(c, r + 8), h11 = At(c + 8, r + 8);
        return fu >= fv ? h00 + fu * (h10 - h00) + fv * (h11 - h10) : h00 + fv * (h01 - h00) + fu * (h11 - h01);
    }

private:
    platform::ResourceBytes m_bytes;
};

struct P3 {
    double x, y, z;
};

// A ground plane through three points; where a point's shadow lands on it along the sun.
struct Plane {
    P3 n;
    double d;
    explicit Plane(std::array<P3, 3> p) {
        const P3 u{p[0].x - p[1].x, p[0].y - p[1].y, p[0].z - p[1].z},
            w{p[1].x - p[2].x, p[1].y - p[2].y, p[1].z - p[2].z};
        n = {u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
        d = -(n.x * p[2].x + n.y * p[2].y + n.z * p[2].z);
    }
    [[nodiscard]] double At(double x, double z) const { return -(n.x * x + n.z * z + d) / n.y; }
    [[nodiscard]] P3 Shadow(P3 p) const {
        const P3 light{1000, 1000, 1000};
        const double t = (n.x * p.x + n.y * p.y + n.z * p.z + d) / (n.x * light.x + n.y * light.y + n.z * light.z);
        return {p.x - t * light.x, p.y - t * light.y, p.z - t * light.z};
    }
};

// The raft is drawn turned by 6 degrees about the world x axis.
P3 Tilted(P3 p) {
    const double a = 6 * kPi / 180;
    return {p.x, p.y * std::cos(a) - p.z * std::sin(a), p.y * std::sin(a) + p.z * std::cos(a)};
}

// How far the ground misses a shadow: the worst rise over the plane (hiding it) and the worst
// gap under it (the shadow hanging), with the share of points where the shadow shows.
struct ShadowFit {
    double hidden = -1e9, hanging = -1e9;
    int shown = 0, total = 0;
    void Add(const Heights& h, P3 s) {
        const double g = h.Drawn(s.x, s.z);
        hidden = std::max(hidden, g - s.y);
        hanging = std::max(hanging, s.y - g);
        shown += g <= s.y;
        ++total;
    }
};

TEST(Heightmap, HoldsTheStatedValues) {
    const Heights h;
    ASSERT_TRUE(h.Valid());
    int maximum = 0, peaks = 0;
    for (int row = 0; row < kSide; ++row)
        for (int column = 0; column < kSide; ++column) {
            const int v = h.At(column, row);
            ASSERT_LE(v, 38);
            if (v == 38) ++peaks;
            maximum = std::max(maximum, v);
            const bool border = row == 0 || column == 0 || row == kSide - 1 || column == kSide - 1;
            if (border) {
                ASSERT_LE(v, 3) << column << "," << row;
            }
        }
    EXPECT_EQ(maximum, 38);
    EXPECT_EQ(peaks, 1);
    EXPECT_EQ(h.At(233, 222), 38);
    EXPECT_EQ(h.At(228, 228), 37) << "the camera starts 10 units above this sample, at 47";
}

TEST(Heightmap, HasItsShoreWellInsideTheSquare) {
    const Heights h;
    ASSERT_TRUE(h.Valid());
    int shore = 0;
    for (int row = 0; row < kSide; ++row)
        for (int column = 0; column < kSide; ++column) {
            const int edge = std::min({row, column, kSide - 1 - row, kSide - 1 - column});
            const int v = h.At(column, row);
            if (edge < 40) {
                ASSERT_LT(v, 15) << "the sea reaches the border, " << column << "," << row;
            }
            shore += v >= 15 && v <= 21;
        }
    EXPECT_GT(shore, 5000) << "a beach ring where the tide swings";
    // Along each axis from the centre the land falls through the tidal band once, into the sea.
    for (auto [dx, dz] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        int crossings = 0;
        for (int i = 0; i < 226; ++i) {
            const double a = h.Drawn(dx * i, dz * i), b = h.Drawn(dx * (i + 1), dz * (i + 1));
            crossings += a >= 18 && b < 18;
        }
        EXPECT_EQ(crossings, 1) << dx << "," << dz;
    }
}

// No cliffs between neighbouring drawn samples (8 units apart): at most a 5-unit step.
TEST(Heightmap, IsSmoothAtTheDrawnScale) {
    const Heights h;
    ASSERT_TRUE(h.Valid());
    for (int row = 0; row <= 448; row += 8)
        for (int column = 0; column + 8 <= 448; column += 8) {
            ASSERT_LE(std::abs(h.At(column + 8, row) - h.At(column, row)), 5) << column << "," << row;
            ASSERT_LE(std::abs(h.At(row, column + 8) - h.At(row, column)), 5) << row << "," << column;
        }
}

// Palms: the trunk stands in the middle of the 20-unit picture whose lower left corner is the
// palm's position; the first picture is what throws the shadow.
struct PalmCase {
    int kindResource;
    P3 position;
    std::array<P3, 3> ground;
    double maxFloat;  // how far the ground may lie below the trunk's foot
};

TEST(ElementsOnTheGround, PalmsStandOnTheirGroundAndShadows) {
    const Heights h;
    ASSERT_TRUE(h.Valid());
    // Palm 2's foot (37.5) is above every drawn sample: only one sample reaches 38, and it is
    // not one the strip draws. It stands on 37, the most the drawn ground can give.
    const PalmCase palms[] = {
        {121, {50, 29.4, 50}, {{{50, 31.8, 50}, {30, 35.4, 50}, {30, 35.4, 80}}}, 0.16},
        {102, {0, 37.5, 0}, {{{5, 37.2, -7}, {-20, 34, 0}, {-20, 34, 30}}}, 0.5},
        {102, {-30, 33.4, 45}, {{{-30, 33.5, 45}, {-50, 32.2, 45}, {-50, 32.2, 55}}}, 0.05},
    };
    for (const PalmCase& palm : palms) {
        SCOPED_TRACE(palm.position.x);
        const double foot = h.Drawn(palm.position.x + 10, palm.position.z);
        EXPECT_GE(foot, palm.position.y - palm.maxFloat - 1e-9) << "the trunk floats";
        EXPECT_LE(foot, palm.position.y + 1.0) << "the trunk is buried";
        const assets::Tga32 picture(assets::Resource("TGA", palm.kindResource));
        const Plane plane(palm.ground);
        ShadowFit fit;
        for (int y = 0; y < 128; y += 2)
            for (int x = 0; x < 128; x += 2) {
                if (picture.At(x, y).a != 255) continue;
                const double s = (x + 0.5) / 128, t = 1 - (y + 0.5) / 128;
                fit.Add(h, plane.Shadow({palm.position.x + 20 * s, palm.position.y + 30 * t, palm.position.z}));
            }
        EXPECT_LE(fit.hidden, 0.1) << "the ground swallows the shadow";
        EXPECT_LE(fit.hanging, 1.0) << "the shadow hangs in the air";
        EXPECT_GE(fit.shown, fit.total * 0.9);
    }
}

struct CrateCase {
    P3 centre;
    double half;
    std::array<P3, 3> ground;
    double maxHidden;  // how far the ground may rise over the shadow plane
    double minShown;   // share of the shadow that must show
};

TEST(ElementsOnTheGround, CratesRestOnTheirGroundAndShadows) {
    const Heights h;
    ASSERT_TRUE(h.Valid());
    // Crate 2's shadow plane runs up to 0.7 below the ground on which crate 1's near edges
    // sit (the two share drawn samples): both crates sit, and crate 2's small shadow gives way.
    const CrateCase crates[] = {
        {{65, 28.4, 65}, 2, {{{90, 27.8, 50}, {35, 31.7, 10}, {30, 24.2, 90}}}, 0.3, 0.95},
        {{75, 25.8, 70}, 1, {{{60, 26.95, 60}, {30, 29.05, 60}, {30, 25.69, 90}}}, 0.75, 0.0},
        {{90, 28, 10}, 2, {{{90, 21.4, 50}, {35, 36.3, 10}, {30, 27.2, 90}}}, 0.3, 0.95},
    };
    for (const CrateCase& crate : crates) {
        SCOPED_TRACE(crate.centre.x);
        const double bottom = crate.centre.y - crate.half;
        const Plane plane(crate.ground);
        // The bottom's outline; the -x and -z edges face the camera's start. Where the crate's
        // own shadow plane lies under its bottom, the ground may follow the plane down.
        for (int a = -4; a <= 4; ++a)
            for (int b = -4; b <= 4; ++b) {
                if (std::abs(a) != 4 && std::abs(b) != 4) continue;
                const double x = crate.centre.x + a * crate.half / 4, z = crate.centre.z + b * crate.half / 4;
                const double g = h.Drawn(x, z), rest = std::min(bottom, plane.At(x, z));
                const bool seen = a == -4 || b == -4;
                EXPECT_GE(g, rest - (seen ? 0.15 : 0.3) - 1e-9) << "floats at " << a << "," << b;
                EXPECT_LE(g, bottom + 1.0) << "buried at " << a << "," << b;
            }
        ShadowFit fit;
        for (int a = -4; a <= 4; ++a)
            for (int b = -4; b <= 4; ++b)
                for (int c = -4; c <= 4; ++c) {
                    const P3 s = plane.Shadow({crate.centre.x + a * crate.half / 4, crate.centre.y + b * crate.half / 4,
                                               crate.centre.z + c * crate.half / 4});
                    if (std::abs(s.x - crate.centre.x) < crate.half && std::abs(s.z - crate.centre.z) < crate.half)
                        continue;
                    fit.Add(h, s);
                }
        EXPECT_LE(fit.hidden, crate.maxHidden);
        EXPECT_LE(fit.hanging, 1.0);
        EXPECT_GE(fit.shown, fit.total * crate.minShown);
    }
}

TEST(ElementsOnTheGround, TheTiltedRaftLiesOnItsBeamsAndThrowsItsShadow) {
    const Heights h;
    ASSERT_TRUE(h.Valid());
    const P3 c{10, 35, 100};
    for (double bx : {c.x - 11, c.x - 10, c.x - 9, c.x + 9, c.x + 10, c.x + 11})
        for (double z = c.z - 10; z <= c.z + 10; z += 1) {
            const P3 p = Tilted({bx, c.y - 1, z});  // the beams' bottoms
            const double g = h.Drawn(p.x, p.z);
            EXPECT_GE(g, p.y - 0.15) << "the beam floats at " << bx << "," << z;
        }
    for (double x = c.x - 12; x <= c.x + 12; x += 1)
        for (double z = c.z - 10; z <= c.z + 10; z += 1) {
            const P3 p = Tilted({x, c.y, z});
            EXPECT_LT(h.Drawn(p.x, p.z), p.y - 0.05) << "the ground comes through the deck at " << x << "," << z;
        }
    // The mast and the flag throw the shadow; under the deck the deck hides it.
    const Plane plane({{{5, 26.3, 90}, {10, 24.8, 100}, {15, 24.8, 90}}});
    const double deckNear = Tilted({0, c.y, c.z - 10}).z, deckFar = Tilted({0, c.y, c.z + 10}).z;
    ShadowFit fit;
    auto add = [&](P3 raftPoint) {
        const P3 s = plane.Shadow(Tilted(raftPoint));
        if (std::abs(s.x - c.x) < 12 && s.z > deckNear && s.z < deckFar) return;
        fit.Add(h, s);
    };
    for (double y = 0; y <= 19; y += 0.5) add({c.x, c.y + y, c.z - 3});
    for (int i = 0; i <= 22; ++i)
        for (int j = 0; j <= 22; ++j)
            add({c.x + std::sin(i * 8 * kPi / 180), c.y + 19 + j / 5.0 - 4.5, c.z - 7.7 - (i / 5.0 - 4.5)});
    EXPECT_LE(fit.hidden, 0.1);
    // The deck's bed and the shadow plane part towards -x: there the shadow may stand off the
    // ground a little more.
    EXPECT_LE(fit.hanging, 1.8);
    EXPECT_GE(fit.shown, fit.total * 0.97);
}

// The ground picture is laid over the land once, its left edge along -x and top edge along -z.
TEST(GroundPicture, FollowsTheHeightsInTheTerrainsOrientation) {
    const Heights h;
    ASSERT_TRUE(h.Valid());
    const assets::Dib24 ground(assets::Resource("BITMAP", kPictureGround));
    int sandy = 0, sand = 0, green = 0, high = 0;
    for (int py = 0; py < 320; py += 4)
        for (int px = 0; px < 400; px += 4) {
            const double x = (px + 0.5) * 456 / 400 - 228, z = (py + 0.5) * 456 / 320 - 228;
            const double g = h.Drawn(x, z);
            const auto c = ground.At(px, py);
            if (g >= 19 && g <= 22) {
                ++sand;
                sandy += c.r > c.g && c.g > c.b && c.r > 150;
            }
            if (g >= 31) {
                ++high;
                green += c.g > c.r && c.g > c.b;
            }
        }
    EXPECT_GT(sandy, sand * 0.8) << "dry sand above the high-tide line";
    EXPECT_GT(green, high * 0.95) << "jungle on the high ground";
    // Where the raft lies (on the beach) and where the first palm stands (in the grass).
    auto pixelAt = [&](double x, double z) {
        return ground.At(static_cast<int>((x + 228) * 400 / 456), static_cast<int>((z + 228) * 320 / 456));
    };
    const auto beach = pixelAt(10, 110), grass = pixelAt(60, 50);
    EXPECT_GT(beach.r, beach.g);
    EXPECT_GT(beach.g, beach.b);
    EXPECT_GT(grass.g, grass.r);
}

}  // namespace
