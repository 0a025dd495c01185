#pragma once
// The island's height field: a smooth volcanic dome with a beach ring, fitted locally so that
// the palms' feet, the crates' bottoms and the tilted raft rest on the ground as the terrain
// strip draws it, and so that each shadow caster's ground plane lies on (just above) that
// ground. The field is what the terrain draws (every 8th sample, integer heights) and what
// the camera stands on.

#include <array>
#include <cstdint>
#include <vector>

namespace island {

constexpr int kSamples = 456;  // per side; byte 456 * row + column
constexpr int kStep = 8;       // the terrain strip draws every 8th sample
constexpr int kOffset = 228;   // world x = column - 228, world z = row - 228

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

// A flat ground plane through three points, as the shadow matrix takes it.
struct Plane {
    Vec3 normal;  // unit normal
    double d = 0;
    [[nodiscard]] double HeightAt(double x, double z) const { return -(normal.x * x + normal.z * z + d) / normal.y; }
};
[[nodiscard]] Plane PlaneThrough(Vec3 p0, Vec3 p1, Vec3 p2);
// Where a point's shadow lands on the plane, cast along the sunlight direction.
[[nodiscard]] Vec3 ProjectShadow(Vec3 point, const Plane& plane, Vec3 light);

class HeightField {
public:
    HeightField() : m_bytes(static_cast<std::size_t>(kSamples) * kSamples, 0) {}
    // The sample at (column, row), with the terrain's fold of index 456 onto 448.
    [[nodiscard]] int At(int column, int row) const;
    void Set(int column, int row, int value);
    // The ground as the strip draws it at world (x, z): each 8 x 8 cell is split along its
    // diagonal from (column, row) to (column + 8, row + 8) and interpolated linearly.
    [[nodiscard]] double DrawnHeight(double x, double z) const;
    [[nodiscard]] const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

// How far the fitted ground misses what it should meet, per element, in scene units.
struct FitReport {
    const char* element;
    double worstFloat;    // largest gap under a foot or bottom edge (or under its own shadow plane)
    double worstBuried;   // deepest a foot or bottom edge is sunk into the ground
    double worstHidden;   // largest height by which the ground rises over the shadow plane
    double worstHanging;  // largest height by which the shadow plane floats over the ground
    double shadowShown;   // share of the shadow's points that lie on or above the ground
};

// Builds the field deterministically; fills the report when one is given.
[[nodiscard]] HeightField BuildIsland(std::vector<FitReport>* report = nullptr);

}  // namespace island
