// The flag's wave, as the flag draws it: it travels one row per frame away from the mast and
// comes back after 22. The surface is read off the vertices Draw sends, in GL's feedback mode.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "scene/flag.h"
#include "tests/support/gl_feedback.h"
#include "tests/support/glx_window_test.h"

namespace {

constexpr int kRows = CFlag::kGrid;

// The displacement of each grid point as drawn: [i across, from the mast][j down].
struct Surface {
    float z[kRows][kRows] = {};
    bool seen[kRows][kRows] = {};
    float offGrid = 0;  // the largest distance of a vertex's x or y from its grid point
    bool outside = false;

    bool operator==(const Surface& other) const {
        for (int i = 0; i < kRows; ++i)
            for (int j = 0; j < kRows; ++j)
                if (z[i][j] != other.z[i][j]) return false;
        return true;
    }
};

class FlagWave : public GlxWindowTest {
protected:
    void SetUp() override { flag.Initialize(); }

    // Draw once, the flag's own turn undone: x and y are the grid's, z the displacement.
    Surface Drawn() {
        const std::vector<CVector> vertices = FeedbackVertices(
            [this] {
                glRotatef(-90, 0, 1, 0);
                flag.Draw();
            },
            5);
        Surface surface;
        for (const CVector& vertex : vertices) {
            const long i = std::lround((vertex.x + 4.5f) * 5);
            const long j = std::lround((vertex.y + 4.5f) * 5);
            if (i < 0 || i >= kRows || j < 0 || j >= kRows) {
                surface.outside = true;
                continue;
            }
            surface.offGrid = std::max(
                {surface.offGrid, std::fabs(vertex.x - (i / 5.0f - 4.5f)), std::fabs(vertex.y - (j / 5.0f - 4.5f))});
            surface.z[i][j] = vertex.z;
            surface.seen[i][j] = true;
        }
        return surface;
    }

    CFlag flag;
};

// The row (across the flag) with the largest displacement in column j.
int CrestRow(const Surface& surface, int j) {
    int best = 0;
    for (int i = 1; i < kRows; ++i) {
        if (surface.z[i][j] > surface.z[best][j]) {
            best = i;
        }
    }
    return best;
}

// Every grid point drawn, each at its place: x from -4.5 at the mast to -0.1, y likewise.
void ExpectTheWholeGrid(const Surface& surface) {
    EXPECT_FALSE(surface.outside);
    EXPECT_LT(surface.offGrid, 1e-4f);
    for (int i = 0; i < kRows; ++i)
        for (int j = 0; j < kRows; ++j) ASSERT_TRUE(surface.seen[i][j]) << i << ", " << j;
}

TEST_F(FlagWave, InitialGrid) {
    const Surface surface = Drawn();
    ExpectTheWholeGrid(surface);
    for (int j = 0; j < kRows; ++j) {
        EXPECT_NEAR(surface.z[0][j], 0.0f, 1e-5);
        EXPECT_NEAR(surface.z[11][j], 0.99939f, 1e-4);  // sin 88 degrees
        EXPECT_NEAR(surface.z[22][j], 0.0698f, 1e-3);   // sin 176 degrees
    }
}

TEST_F(FlagWave, CrestTravelsAwayFromTheMastAndRowZeroStaysStill) {
    struct Expect {
        int frames;
        int crestRow;
    };
    const Expect course[] = {{0, 11}, {1, 12}, {11, 22}, {12, 1}, {13, 2}, {22, 11}};
    int done = 0;
    for (const Expect& e : course) {
        Surface surface = Drawn();
        for (; done < e.frames; ++done) {
            flag.Animate();
            surface = Drawn();
            for (int j = 0; j < kRows; ++j) {
                ASSERT_NEAR(surface.z[0][j], 0.0f, 1e-5) << "frame " << done + 1;
            }
        }
        for (int j = 0; j < kRows; ++j) {
            EXPECT_EQ(CrestRow(surface, j), e.crestRow) << "after " << e.frames << " frames, column " << j;
        }
    }
}

TEST_F(FlagWave, BackToTheStartAfter22FramesWithXAndYUntouched) {
    const Surface start = Drawn();
    for (int frame = 1; frame <= 22; ++frame) {
        flag.Animate();
        const Surface now = Drawn();
        const bool same = now.z[5][3] == start.z[5][3];
        EXPECT_EQ(same, frame == 22) << "frame " << frame;
        if (frame == 22) {
            ExpectTheWholeGrid(now);
            EXPECT_TRUE(now == start);
        }
    }
}

}  // namespace
