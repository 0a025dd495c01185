// Normals and planar shadow matrices.

#include <gtest/gtest.h>

#include <array>

#include "render/vector.h"

namespace {

struct NormalizeCase {
    CVector in;
    CVector expected;
};

// The input (3, 0, 4) has length 5, which gives 0.6 and 0.8. The zero vector has no direction, so
// it must come back as zeros rather than as the result of dividing by its length.
TEST(Normalize, ScalesToUnitLengthAndLeavesZeroAlone) {
    const NormalizeCase cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{3, 0, 4}, {0.6f, 0, 0.8f}},
        {{0, -2, 0}, {0, -1, 0}},
    };
    for (const auto& c : cases) {
        CVector v = c.in;
        Normalize(v);
        EXPECT_FLOAT_EQ(v.x, c.expected.x);
        EXPECT_FLOAT_EQ(v.y, c.expected.y);
        EXPECT_FLOAT_EQ(v.z, c.expected.z);
    }
}

struct PlaneCase {
    const char* name;
    std::array<float, 9> points;
    CVector expected;
};

// The expected signs follow (p1 - p0) x (p2 - p0): for the first case (1, 0, 0) x (1, 0, 1) = (0,
// -1, 0). Listing the same points in reverse turns the normal round.
TEST(PlaneNormal, FollowsTheWindingAndIsZeroForCollinearPoints) {
    const PlaneCase cases[] = {
        {"horizontal plane y = 9", {0, 9, 0, 1, 9, 0, 1, 9, 1}, {0, -1, 0}},
        {"opposite winding", {1, 9, 1, 1, 9, 0, 0, 9, 0}, {0, 1, 0}},
        {"collinear", {0, 0, 0, 1, 1, 1, 2, 2, 2}, {0, 0, 0}},
        {"plane x = 5", {5, 0, 0, 5, 1, 0, 5, 0, 1}, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        // Starting from sevens shows that the collinear case really writes zeros instead of
        // leaving the output as it was.
        CVector n(7, 7, 7);
        PlaneNormal(c.points.data(), n);
        EXPECT_FLOAT_EQ(n.x, c.expected.x) << c.name;
        EXPECT_FLOAT_EQ(n.y, c.expected.y) << c.name;
        EXPECT_FLOAT_EQ(n.z, c.expected.z) << c.name;
    }
}

// The point (x, y, z, 1) multiplied by a column-major matrix, then divided by w.
CVector Project(const float m[16], float x, float y, float z) {
    const float in[4] = {x, y, z, 1};
    float out[4] = {0, 0, 0, 0};
    // Row r of column k sits at m[4 * k + r]; swapping the two indices would apply the transpose.
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) out[r] += m[4 * k + r] * in[k];
    return {out[0] / out[3], out[1] / out[3], out[2] / out[3]};
}

const float kPlaneY9[9] = {0, 9, 0, 1, 9, 0, 1, 9, 1};

// The light runs along (1, 1, 1), so a point moves in x and z by as much as its height above y =
// 9: (3, 20, -4) is 11 above and lands on (-8, 9, -15). A point below the plane slides the other
// way, (10, 0, 10) to (19, 9, 19).
TEST(ShadowMatrix, FlattensPointsOntoTheHorizontalPlaneAlongTheLight) {
    float m[16];
    ShadowMatrix(kPlaneY9, 1000, 1000, 1000, m);
    const std::array<float, 3> points[] = {{0, 9, 0}, {3, 20, -4}, {-50, 37.5f, 12}, {10, 0, 10}};
    for (const auto& p : points) {
        const CVector s = Project(m, p[0], p[1], p[2]);
        EXPECT_NEAR(s.x, p[0] - (p[1] - 9), 1e-3) << p[1];
        EXPECT_NEAR(s.y, 9, 1e-3) << p[1];
        EXPECT_NEAR(s.z, p[2] - (p[1] - 9), 1e-3) << p[1];
    }
}

// Reversing the points flips the plane's normal and offset, and so its dot product with the light.
// Every element changes sign, w included, and the division by w in Project cancels it.
TEST(ShadowMatrix, OppositeWindingNegatesEveryElement) {
    const float reversed[9] = {1, 9, 1, 1, 9, 0, 0, 9, 0};
    float m[16];
    float r[16];
    ShadowMatrix(kPlaneY9, 1000, 1000, 1000, m);
    ShadowMatrix(reversed, 1000, 1000, 1000, r);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(r[i], -m[i]) << i;
    // Same projection either way.
    const CVector a = Project(m, 3, 20, -4);
    const CVector b = Project(r, 3, 20, -4);
    EXPECT_FLOAT_EQ(a.x, b.x);
    EXPECT_FLOAT_EQ(a.z, b.z);
}

TEST(ShadowMatrix, CollinearPointsGiveSixteenZeros) {
    const float collinear[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    float m[16];
    ShadowMatrix(collinear, 1000, 1000, 1000, m);
    for (float value : m) EXPECT_FLOAT_EQ(value, 0.0f);
}

TEST(ShadowMatrix, ColumnMajorLayoutOfTheTable) {
    float m[16];
    ShadowMatrix(kPlaneY9, 1, 2, 3, m);
    // Plane (0, -1, 0, 9); dot = -2.
    const float expected[16] = {-2, 0, 0, 0, 1, 0, 3, 0, 0, 0, -2, 0, -9, -18, -27, -2};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m[i], expected[i]) << i;
}

}  // namespace
