// The height query and the order of the terrain's one triangle strip.

#include <gtest/gtest.h>

#include <cstdlib>

#include "scene/terrain.h"

namespace {

// Every sample holds a value that names it: (column + 3 * row) mod 256.
void NamedField(CTerrain& terrain) {
    terrain.m_heightField = std::make_unique<std::uint8_t[]>(CTerrain::kFieldBytes);
    for (int row = 0; row < 456; ++row)
        for (int column = 0; column < 456; ++column)
            terrain.m_heightField[row * 456 + column] = static_cast<std::uint8_t>((column + 3 * row) % 256);
}
int Named(int column, int row) { return (column + 3 * row) % 256; }

TEST(TerrainHeight, FoldsTheFarEdgeOntoTheLastDrawnSample) {
    CTerrain terrain;
    NamedField(terrain);
    struct Case {
        int column, row, expected;
    };
    const Case cases[] = {
        {0, 0, Named(0, 0)},
        {456, 0, Named(448, 0)},
        {0, 456, Named(0, 448)},
        {456, 456, Named(448, 448)},
        {455, 455, Named(455, 455)},
        {233, 222, Named(233, 222)},
        // Outside the field even after folding: nothing is read.
        {-1, 0, 0},
        {0, -5, 0},
        {470, 0, 0},
        {0, 1000, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(terrain.GetHeight(c.column, c.row), c.expected) << c.column << ", " << c.row;
}

TEST(TerrainHeight, IsZeroBeforeTheFieldIsLoaded) {
    const CTerrain terrain;
    EXPECT_EQ(terrain.GetHeight(228, 228), 0);
    EXPECT_FLOAT_EQ(terrain.m_size.x, 456);
    EXPECT_FLOAT_EQ(terrain.m_size.z, 456);
}

TEST(TerrainStrip, VisitsBandsOfEightColumnsAlternatelyForwardAndBack) {
    EXPECT_EQ(CTerrain::kStripVertices, 6612);
    struct Case {
        int n, column, row;
    };
    const Case cases[] = {
        // The first vertices: (8, 0), (0, 0), (8, 8), (0, 8).
        {0, 8, 0},
        {1, 0, 0},
        {2, 8, 8},
        {3, 0, 8},
        // The first band ends at row 456; the second starts there with column 8, then 16.
        {114, 8, 456},
        {115, 0, 456},
        {116, 8, 456},
        {117, 16, 456},
        {118, 8, 448},
        {231, 16, 0},
        // The third band turns forward again from row 0.
        {232, 24, 0},
        {233, 16, 0},
        // The last vertex: band 56 (forward), row 456, column 448.
        {6611, 448, 456},
        {6610, 456, 456},
    };
    for (const Case& c : cases) {
        const CTerrain::StripSample s = CTerrain::StripVertex(c.n);
        EXPECT_EQ(s.column, c.column) << c.n;
        EXPECT_EQ(s.row, c.row) << c.n;
    }
}

TEST(TerrainStrip, EveryVertexLiesOnTheEveryEighthGridAndNeighboursShareAnEdge) {
    for (int n = 0; n < CTerrain::kStripVertices; ++n) {
        const CTerrain::StripSample s = CTerrain::StripVertex(n);
        ASSERT_EQ(s.column % 8, 0) << n;
        ASSERT_EQ(s.row % 8, 0) << n;
        ASSERT_TRUE(s.column >= 0 && s.column <= 456 && s.row >= 0 && s.row <= 456) << n;
        if (n > 0) {
            const CTerrain::StripSample p = CTerrain::StripVertex(n - 1);
            // No jump across the field: the strip runs on without a break.
            ASSERT_LE(std::abs(s.column - p.column), 8) << n;
            ASSERT_LE(std::abs(s.row - p.row), 8) << n;
        }
    }
}

}  // namespace
