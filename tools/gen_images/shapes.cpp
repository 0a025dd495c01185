/*
 * Measures positions along polylines and rasterises painter callbacks into pictures. The
 * constructor's running lengths let NearestTo and At share one scale, a fraction of the total
 * length, so a position found by the first can be handed to the second. Bezier feeds its samples
 * to that constructor. PaintCutOut first settles each pixel from its samples, then grows colour
 * outwards from the opaque ones.
 */
#include "shapes.h"

#include <algorithm>

namespace gen {

// m_lengths runs parallel to m_points: gaps of 3 and 4 pixels give 0, 3, 7.
Polyline::Polyline(std::vector<Point> points) : m_points(std::move(points)) {
    double total = 0;
    m_lengths.push_back(0);
    for (std::size_t i = 1; i < m_points.size(); ++i) {
        total += std::hypot(m_points[i].x - m_points[i - 1].x, m_points[i].y - m_points[i - 1].y);
        m_lengths.push_back(total);
    }
}

// With fewer than two points there is no segment to test, and the default distance of 1e9 comes
// back.
Nearest Polyline::NearestTo(Point p) const {
    Nearest best;
    // A line of zero length divides by 1, so along is 0 rather than NaN.
    const double total = m_lengths.back() > 0 ? m_lengths.back() : 1;
    for (std::size_t i = 1; i < m_points.size(); ++i) {
        const Point a = m_points[i - 1], b = m_points[i];
        const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        // The clamp keeps the foot of the perpendicular on the segment; a repeated point has len2
        // 0 and counts as its start.
        const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
        const double d = std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
        if (d < best.distance) best = {d, (m_lengths[i - 1] + t * (m_lengths[i] - m_lengths[i - 1])) / total};
    }
    return best;
}

Point Polyline::At(double along) const {
    const double target = std::clamp(along, 0.0, 1.0) * m_lengths.back();
    for (std::size_t i = 1; i < m_points.size(); ++i) {
        // With lengths 0, 3, 7 and along 0.5 the target is 3.5, so the second segment is taken at
        // t = 0.5 / 4 = 0.125.
        if (m_lengths[i] >= target) {
            const double span = m_lengths[i] - m_lengths[i - 1];
            const double t = span > 0 ? (target - m_lengths[i - 1]) / span : 0;
            return {Lerp(m_points[i - 1].x, m_points[i].x, t), Lerp(m_points[i - 1].y, m_points[i].y, t)};
        }
    }
    return m_points.back();
}

Polyline Bezier(Point a, Point control, Point b, int segments) {
    std::vector<Point> points;
    // Both ends are included, giving segments + 1 points; segments must be positive because t
    // divides by it.
    for (int i = 0; i <= segments; ++i) {
        const double t = static_cast<double>(i) / segments, u = 1 - t;
        points.push_back(
            {u * u * a.x + 2 * u * t * control.x + t * t * b.x, u * u * a.y + 2 * u * t * control.y + t * t * b.y});
    }
    return Polyline(std::move(points));
}

Image PaintCutOut(int width, int height, const std::function<Paint(Point)>& painter) {
    constexpr int kGrid = 4;
    Image image(width, height, {0, 0, 0, 0});
    std::vector<bool> opaque(static_cast<std::size_t>(width) * height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int covered = 0;
            Colour sum;
            for (int sy = 0; sy < kGrid; ++sy)
                for (int sx = 0; sx < kGrid; ++sx) {
                    const Paint p = painter({x + (sx + 0.5) / kGrid, y + (sy + 0.5) / kGrid});
                    if (!p.covered) continue;
                    ++covered;
                    sum = {sum.r + p.colour.r, sum.g + p.colour.g, sum.b + p.colour.b};
                }
            // Eight of 16 samples are enough. Passing this test also means covered is not zero in
            // the division below.
            if (covered * 2 < kGrid * kGrid) continue;
            // Averaging over the covered samples alone keeps the empty ones from darkening the
            // edge.
            image.At(x, y) = ToRgba(Scale(sum, 1.0 / covered), 255);
            opaque[static_cast<std::size_t>(y) * width + x] = true;
        }
    // Spread the edge colours outwards into the transparent pixels, alpha staying 0.
    std::vector<bool> filled = opaque;
    for (int round = 0; round < width + height; ++round) {
        bool any = false;
        // Marks go into a copy, so pixels coloured in this round don't feed their neighbours until
        // the next and growth stays one ring per round.
        std::vector<bool> next = filled;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                if (filled[static_cast<std::size_t>(y) * width + x]) continue;
                int n = 0, r = 0, g = 0, b = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                        if (!filled[static_cast<std::size_t>(ny) * width + nx]) continue;
                        const Rgba& c = image.At(nx, ny);
                        r += c.r;
                        g += c.g;
                        b += c.b;
                        ++n;
                    }
                if (n == 0) continue;
                image.At(x, y) = {static_cast<std::uint8_t>(r / n), static_cast<std::uint8_t>(g / n),
                                  static_cast<std::uint8_t>(b / n), 0};
                next[static_cast<std::size_t>(y) * width + x] = true;
                any = true;
            }
        filled = std::move(next);
        if (!any) break;
    }
    return image;
}

}  // namespace gen
