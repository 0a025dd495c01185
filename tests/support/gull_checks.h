/*
 * Replays the seeded placement draws and requires the scene's gulls to match them exactly, in
 * order.
 */
#pragma once
// The check that the scene's gulls stand where its seed puts them.

#include <gtest/gtest.h>

#include <cstddef>

#include "scene/scene.h"
#include "tests/support/gull_placement.h"

inline void ExpectGullsPlacedFromSeed(const CScene& scene, unsigned seed, int count = 10) {
    // This reseeds the C generator and leaves it advanced by four draws a gull, so later std::rand
    // calls continue from there.
    const std::vector<GullPlacement> expected = GullPlacementsFromSeed(seed, count);
    for (int i = 0; i < count; ++i) {
        const CSeagull& gull = scene.m_seagulls[i];
        const GullPlacement& placed = expected[static_cast<std::size_t>(i)];
        EXPECT_EQ(gull.m_position.x, placed.x) << "gull " << i;
        EXPECT_EQ(gull.m_position.y, placed.y) << "gull " << i;
        EXPECT_EQ(gull.m_position.z, placed.z) << "gull " << i;
        EXPECT_EQ(gull.m_flightAngle, placed.flightAngle) << "gull " << i;
    }
}
