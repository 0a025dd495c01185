#pragma once
// Where the scene puts its gulls after seeding the C generator with a seed: four draws a gull,
// in the gulls' order (depth, height, across, then the flight's heading). Tests compare the
// scene with it; the frame benchmark places its gulls by it from a fixed seed.

#include <cstdlib>
#include <vector>

struct GullPlacement {
    float x, y, z;
    float flightAngle;
};

// Seeds the generator and draws the placements of count gulls from it.
inline std::vector<GullPlacement> GullPlacementsFromSeed(unsigned seed, int count) {
    std::srand(seed);
    std::vector<GullPlacement> placements;
    for (int i = 0; i < count; ++i) {
        const int r1 = std::rand();
        const int r2 = std::rand();
        const int r3 = std::rand();
        const int angle = std::rand();
        placements.push_back({static_cast<float>(r3 % 250 - 125), static_cast<float>(r2 % 50 + 70),
                              static_cast<float>(r1 % 250 - 125), static_cast<float>(angle % 360)});
    }
    return placements;
}
