// The flag's wave: it travels one row per frame away from the mast and comes back after 22.

#include <gtest/gtest.h>

#include <cmath>

#include "scene/flag.h"

namespace {

constexpr int kRows = CFlag::kGrid;

// The row (across the flag) with the largest displacement in column j.
int CrestRow(const CFlag& flag, int j) {
    int best = 0;
    for (int i = 1; i < kRows; ++i) {
        if (flag.m_grid[i][j].z > flag.m_grid[best][j].z) {
            best = i;
        }
    }
    return best;
}

TEST(FlagWave, InitialGrid) {
    CFlag flag;
    flag.BuildGrid();
    for (int j = 0; j < kRows; ++j) {
        EXPECT_FLOAT_EQ(flag.m_grid[0][j].z, 0.0f);
        EXPECT_NEAR(flag.m_grid[11][j].z, 0.99939f, 1e-4);  // sin 88 degrees
        EXPECT_NEAR(flag.m_grid[22][j].z, 0.0698f, 1e-3);   // sin 176 degrees
    }
    EXPECT_FLOAT_EQ(flag.m_grid[0][0].x, -4.5f);
    EXPECT_FLOAT_EQ(flag.m_grid[0][0].y, -4.5f);
    EXPECT_NEAR(flag.m_grid[22][22].x, -0.1f, 1e-5);
    EXPECT_NEAR(flag.m_grid[22][22].y, -0.1f, 1e-5);
}

TEST(FlagWave, CrestTravelsAwayFromTheMastAndRowZeroStaysStill) {
    CFlag flag;
    flag.BuildGrid();
    struct Expect {
        int frames;
        int crestRow;
    };
    const Expect course[] = {{0, 11}, {1, 12}, {11, 22}, {12, 1}, {13, 2}, {22, 11}};
    int done = 0;
    for (const Expect& e : course) {
        for (; done < e.frames; ++done) {
            flag.Animate();
            for (int j = 0; j < kRows; ++j) {
                ASSERT_EQ(flag.m_grid[0][j].z, 0.0f) << "frame " << done + 1;
            }
        }
        for (int j = 0; j < kRows; ++j) {
            EXPECT_EQ(CrestRow(flag, j), e.crestRow) << "after " << e.frames << " frames, column " << j;
        }
    }
}

TEST(FlagWave, BackToTheStartAfter22FramesWithXAndYUntouched) {
    CFlag start;
    start.BuildGrid();
    CFlag flag;
    flag.BuildGrid();
    for (int frame = 1; frame <= 22; ++frame) {
        flag.Animate();
        const bool same = flag.m_grid[5][3].z == start.m_grid[5][3].z;
        EXPECT_EQ(same, frame == 22) << "frame " << frame;
    }
    for (int i = 0; i < kRows; ++i) {
        for (int j = 0; j < kRows; ++j) {
            EXPECT_EQ(flag.m_grid[i][j].x, start.m_grid[i][j].x);
            EXPECT_EQ(flag.m_grid[i][j].y, start.m_grid[i][j].y);
            EXPECT_EQ(flag.m_grid[i][j].z, start.m_grid[i][j].z);
        }
    }
}

}  // namespace
