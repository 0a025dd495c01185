// Proof that a quad's texture is magnified everywhere it is drawn.
//
// At a point of the quad at distance r from the eye and depth z along the view axis, a
// displacement d within the quad's plane moves on screen by at least f |d| h / (r z) pixels,
// where h is the eye's distance to the plane and f the projection's pixels per unit at unit
// depth: the perspective stretches by at least f / z across the line of sight, and of d at
// least the share h / r lies across it. One texel step moves at least s_min (the smallest
// singular value of texels-to-plane) within the plane, so every texel covers at least
// f h s_min / (r z) pixels in every direction. The texture is magnified wherever that is
// above one, and the largest r z over the part of the quad inside the view bounds it.

#include "render/texture_filter.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace tool {

namespace {

// Below 1 by enough for the rasterizer's finite differences, its approximate logarithm (under
// a tenth of a level) and float rounding: the level of detail stays clearly negative.
constexpr double kMostTexelsPerPixel = 0.85;
// The view's side planes are widened by this share, for the pixels just outside the viewport
// that a group of four still samples.
constexpr double kSideMargin = 0.02;
constexpr int kMostClippedCorners = 4 + 6;

struct Point {
    double x, y, z;
};

Point Minus(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const Point& a, const Point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point Cross(const Point& a, const Point& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace

bool SeenMagnified(const CVector corners[4], const float texCoords[4][2], int width, int height) {
    if (width <= 0 || height <= 0) return false;
    GLint polygonMode[2];
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    if (polygonMode[0] != GL_FILL || polygonMode[1] != GL_FILL) return false;
    float m[16];
    float p[16];
    GLint viewport[4];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    glGetIntegerv(GL_VIEWPORT, viewport);
    // An affine model-view, and a perspective centred on the view axis (what gluPerspective makes).
    if (m[3] != 0 || m[7] != 0 || m[11] != 0 || m[15] != 1) return false;
    if (p[1] != 0 || p[2] != 0 || p[3] != 0 || p[4] != 0 || p[6] != 0 || p[7] != 0 || p[8] != 0 || p[9] != 0 ||
        p[11] != -1 || p[12] != 0 || p[13] != 0 || p[15] != 0 || !(p[0] > 0) || !(p[5] > 0))
        return false;
    const double f = std::min(p[0] * viewport[2] / 2.0, p[5] * viewport[3] / 2.0);
    if (!(f > 0)) return false;

    Point eye[4];
    for (int k = 0; k < 4; ++k) {
        const CVector& c = corners[k];
        eye[k] = {m[0] * c.x + m[4] * c.y + m[8] * c.z + m[12], m[1] * c.x + m[5] * c.y + m[9] * c.z + m[13],
                  m[2] * c.x + m[6] * c.y + m[10] * c.z + m[14]};
    }
    // The plane's directions of s and t, from the corners 0, 1 and 3.
    const double ds1 = texCoords[1][0] - texCoords[0][0], dt1 = texCoords[1][1] - texCoords[0][1];
    const double ds3 = texCoords[3][0] - texCoords[0][0], dt3 = texCoords[3][1] - texCoords[0][1];
    const double det = ds1 * dt3 - ds3 * dt1;
    if (!(std::fabs(det) > 1e-9)) return false;
    const Point e1 = Minus(eye[1], eye[0]);
    const Point e3 = Minus(eye[3], eye[0]);
    // [alongS alongT] (ds dt) = e: the plane per unit of s and of t.
    const Point alongS = {(e1.x * dt3 - e3.x * dt1) / det, (e1.y * dt3 - e3.y * dt1) / det,
                          (e1.z * dt3 - e3.z * dt1) / det};
    const Point alongT = {(e3.x * ds1 - e1.x * ds3) / det, (e3.y * ds1 - e1.y * ds3) / det,
                          (e3.z * ds1 - e1.z * ds3) / det};
    // The fourth corner must sit where that even texturing puts it.
    const double ds2 = texCoords[2][0] - texCoords[0][0], dt2 = texCoords[2][1] - texCoords[0][1];
    const Point expected = {eye[0].x + alongS.x * ds2 + alongT.x * dt2, eye[0].y + alongS.y * ds2 + alongT.y * dt2,
                            eye[0].z + alongS.z * ds2 + alongT.z * dt2};
    const Point miss = Minus(eye[2], expected);
    const double size = std::sqrt(std::max(Dot(e1, e1), Dot(e3, e3)));
    if (!(std::sqrt(Dot(miss, miss)) <= 1e-4 * size)) return false;

    // The smallest singular value of texels-to-plane.
    const Point perS = {alongS.x / width, alongS.y / width, alongS.z / width};
    const Point perT = {alongT.x / height, alongT.y / height, alongT.z / height};
    const double a = Dot(perS, perS), b = Dot(perS, perT), c = Dot(perT, perT);
    const double trace = a + c;
    const double smallest = (trace - std::sqrt(std::max(0.0, trace * trace - 4 * (a * c - b * b)))) / 2;
    if (!(smallest > 0)) return false;
    const double sMin = std::sqrt(smallest);
    Point normal = Cross(alongS, alongT);
    const double normalLength = std::sqrt(Dot(normal, normal));
    if (!(normalLength > 0)) return false;
    const double h = std::fabs(Dot(normal, eye[0])) / normalLength;
    if (!(h > 0)) return false;

    // The part of the quad inside the view: the quad clipped by the six planes, in eye space.
    // With the centred perspective, clip x = p0 x, y = p5 y, w = -z, clip z = p10 z + p14.
    const auto distance = [&](const Point& q, int plane) {
        const double w = -q.z;
        const double widened = w * (1 + kSideMargin);
        switch (plane) {
        case 0: return widened + p[0] * q.x;
        case 1: return widened - p[0] * q.x;
        case 2: return widened + p[5] * q.y;
        case 3: return widened - p[5] * q.y;
        case 4: return w + (p[10] * q.z + p[14]);
        default: return w - (p[10] * q.z + p[14]);
        }
    };
    Point polygon[kMostClippedCorners];
    int count = 4;
    std::copy(eye, eye + 4, polygon);
    for (int plane = 0; plane < 6 && count > 0; ++plane) {
        Point clipped[kMostClippedCorners];
        int kept = 0;
        for (int k = 0; k < count; ++k) {
            const Point& from = polygon[k];
            const Point& to = polygon[(k + 1) % count];
            const double dFrom = distance(from, plane);
            const double dTo = distance(to, plane);
            if (dFrom >= 0 && kept < kMostClippedCorners) clipped[kept++] = from;
            if ((dFrom >= 0) != (dTo >= 0) && kept < kMostClippedCorners) {
                const double t = dFrom / (dFrom - dTo);
                clipped[kept++] = {from.x + t * (to.x - from.x), from.y + t * (to.y - from.y),
                                   from.z + t * (to.z - from.z)};
            }
        }
        std::copy(clipped, clipped + kept, polygon);
        count = kept;
    }
    // Nothing of it inside the view: no pixel samples it, either filter draws the same nothing.
    if (count == 0) return true;
    double farthest = 0;
    double deepest = 0;
    for (int k = 0; k < count; ++k) {
        farthest = std::max(farthest, Dot(polygon[k], polygon[k]));
        deepest = std::max(deepest, -polygon[k].z);
    }
    const double texelsPerPixel = std::sqrt(farthest) * deepest / (f * h * sMin);
    return texelsPerPixel < kMostTexelsPerPixel;
}

void SetMinFilter(int filter) {
    GLint current = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &current);
    if (current != filter) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
}

}  // namespace tool
