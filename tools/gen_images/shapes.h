#pragma once
// Plane geometry for painting: polylines with the nearest point on them, and cut-out
// helpers for pictures whose alpha must be all or nothing.

#include <cmath>
#include <functional>
#include <vector>

#include "image.h"
#include "procedural.h"

namespace gen {

struct Point {
    double x = 0, y = 0;
};

// The nearest point of a polyline: its distance and where along the line it lies (0 .. 1).
struct Nearest {
    double distance = 1e9;
    double along = 0;
};

class Polyline {
public:
    explicit Polyline(std::vector<Point> points);
    [[nodiscard]] Nearest NearestTo(Point p) const;
    [[nodiscard]] Point At(double along) const;

private:
    std::vector<Point> m_points;
    std::vector<double> m_lengths;  // running length at each point
};

// A quadratic Bezier curve sampled as a polyline.
[[nodiscard]] Polyline Bezier(Point a, Point control, Point b, int segments = 48);

// What a painter returns for one sample point: a colour, or nothing (transparent).
struct Paint {
    bool covered = false;
    Colour colour;
};

// Paints a cut-out picture: each pixel is sampled 4 x 4 times; it is opaque (alpha 255) when
// at least half the samples are covered and fully transparent otherwise. Transparent pixels
// take the colour of the nearest opaque one, so filtering never pulls in a dark fringe.
[[nodiscard]] Image PaintCutOut(int width, int height, const std::function<Paint(Point)>& painter);

}  // namespace gen
