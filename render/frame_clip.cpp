#include "render/frame_clip.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "render/view_volume.h"

namespace tool {

namespace {

constexpr float kClipPlaneW = 3.9f;  // a little before the near plane, at 4 units
constexpr int kMostCasterPoints = 16;
constexpr int kScissorMargin = 3;  // pixels around the projected shadows
constexpr int kQuadMargin = 2;     // rows kept clear of a covering quad's projected outline

// A clip-space point in window coordinates.
float WindowX(const int viewport[4], const float clip[4]) {
    return viewport[0] + (clip[0] / clip[3] + 1) / 2 * viewport[2];
}
float WindowY(const int viewport[4], const float clip[4]) {
    return viewport[1] + (clip[1] / clip[3] + 1) / 2 * viewport[3];
}

void Normalize(float v[3]) {
    const float r = static_cast<float>(std::sqrt(static_cast<double>(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])));
    if (r == 0.0) return;
    v[0] /= r;
    v[1] /= r;
    v[2] /= r;
}

void Cross(const float a[3], const float b[3], float result[3]) {
    result[0] = a[1] * b[2] - a[2] * b[1];
    result[1] = a[2] * b[0] - a[0] * b[2];
    result[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

void LookAtView(const CVector& eye, const CVector& target, const CVector& up, float view[16]) {
    // The look-at's arguments are doubles: the differences are taken in double and kept as float.
    float forward[3] = {static_cast<float>(static_cast<double>(target.x) - static_cast<double>(eye.x)),
                        static_cast<float>(static_cast<double>(target.y) - static_cast<double>(eye.y)),
                        static_cast<float>(static_cast<double>(target.z) - static_cast<double>(eye.z))};
    float upward[3] = {up.x, up.y, up.z};
    Normalize(forward);
    float side[3];
    Cross(forward, upward, side);
    Normalize(side);
    Cross(side, forward, upward);
    const float turn[16] = {side[0], upward[0], -forward[0], 0, side[1], upward[1], -forward[1], 0,
                            side[2], upward[2], -forward[2], 0, 0,       0,         0,           1};
    // The identity times the turn, row by row as GL multiplies (a zero's sign follows the sums).
    for (int r = 0; r < 4; ++r) {
        const float a0 = r == 0 ? 1.0f : 0.0f, a1 = r == 1 ? 1.0f : 0.0f, a2 = r == 2 ? 1.0f : 0.0f,
                    a3 = r == 3 ? 1.0f : 0.0f;
        for (int c = 0; c < 4; ++c)
            view[4 * c + r] = a0 * turn[4 * c] + a1 * turn[4 * c + 1] + a2 * turn[4 * c + 2] + a3 * turn[4 * c + 3];
    }
    // Then the translation by the negated eye.
    const float x = -eye.x, y = -eye.y, z = -eye.z;
    for (int r = 0; r < 4; ++r) view[12 + r] = view[r] * x + view[4 + r] * y + view[8 + r] * z + view[12 + r];
}

void FrameProjection::Projection(float projection[16]) {
    if (s_current == nullptr) {
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        return;
    }
    std::copy(s_current->projection, s_current->projection + 16, projection);
}

void FrameProjection::Viewport(int viewport[4]) {
    if (s_current == nullptr) {
        glGetIntegerv(GL_VIEWPORT, viewport);
        return;
    }
    std::copy(s_current->viewport, s_current->viewport + 4, viewport);
}

bool FrameView::CoveredBy(const int box[4]) const {
    return box[0] <= viewport[0] && box[1] <= viewport[1] && box[0] + box[2] >= viewport[0] + viewport[2] &&
           box[1] + box[3] >= viewport[1] + viewport[3];
}

bool ShadowScissorBox(const FrameView& frame, const ShadowCaster* casters, int count, int box[4]) {
    const int* viewport = frame.viewport;
    float left = 0, right = 0, bottom = 0, top = 0;
    bool any = false;
    // Every shadow polygon of a caster lies in the hull of its flattened points. What of the
    // hull lies in front of a plane just before the near one projects into the box of those
    // points and of every crossing of that plane by a line between a point in front and one
    // behind: a box that holds the part of the shadow the near plane leaves.
    for (int c = 0; c < count; ++c) {
        const ShadowCaster& caster = casters[c];
        const int points = std::min(caster.count, kMostCasterPoints);
        if (points <= 0) continue;
        float eyeFromWorld[16];
        MultiplyMatrices(frame.view, caster.shadowMatrix, eyeFromWorld);
        float clipFromWorld[16];
        MultiplyMatrices(frame.projection, eyeFromWorld, clipFromWorld);
        float clip[kMostCasterPoints][4];
        for (int k = 0; k < points; ++k) {
            const CVector& p = caster.points[k];
            for (int r = 0; r < 4; ++r)
                clip[k][r] = clipFromWorld[r] * p.x + clipFromWorld[4 + r] * p.y + clipFromWorld[8 + r] * p.z +
                             clipFromWorld[12 + r];
        }
        // Points that project to no finite place are left out.
        const WindowBounds b = FrontWindowBounds(clip, points, viewport, kClipPlaneW);
        if (!b.any) continue;
        left = any ? std::min(left, b.left) : b.left;
        right = any ? std::max(right, b.right) : b.right;
        bottom = any ? std::min(bottom, b.bottom) : b.bottom;
        top = any ? std::max(top, b.top) : b.top;
        any = true;
    }
    if (!any) return false;
    // Points near the plane project far outside the window: the window bounds them first.
    const auto within = [](float value, int lo, int hi) {
        return std::min(std::max(value, static_cast<float>(lo)), static_cast<float>(hi));
    };
    left = within(left, viewport[0], viewport[0] + viewport[2]);
    right = within(right, viewport[0], viewport[0] + viewport[2]);
    bottom = within(bottom, viewport[1], viewport[1] + viewport[3]);
    top = within(top, viewport[1], viewport[1] + viewport[3]);
    // Whole pixels around the points, and a margin for lines and rounding.
    const int x0 = std::max(viewport[0], static_cast<int>(std::floor(left)) - kScissorMargin);
    const int y0 = std::max(viewport[1], static_cast<int>(std::floor(bottom)) - kScissorMargin);
    const int x1 = std::min(viewport[0] + viewport[2], static_cast<int>(std::ceil(right)) + kScissorMargin);
    const int y1 = std::min(viewport[1] + viewport[3], static_cast<int>(std::ceil(top)) + kScissorMargin);
    if (x1 <= x0 || y1 <= y0) return false;
    box[0] = x0;
    box[1] = y0;
    box[2] = x1 - x0;
    box[3] = y1 - y0;
    return true;
}

bool NearPlaneAbove(const FrameView& frame, float level, float centreX, float centreZ, float halfX, float halfZ) {
    const float* v = frame.view;
    const float* p = frame.projection;
    if (p[0] == 0 || p[5] == 0 || p[10] == 1) return false;
    const float nearDistance = p[14] / (p[10] - 1);
    if (!(nearDistance > 0)) return false;
    const float halfWidth = nearDistance / p[0];
    const float halfHeight = nearDistance / p[5];
    for (const float sx : {-1.0f, 1.0f}) {
        for (const float sy : {-1.0f, 1.0f}) {
            // The corner in eye space, less the view's translation, turned back to the world.
            const float e[3] = {sx * halfWidth - v[12], sy * halfHeight - v[13], -nearDistance - v[14]};
            const float x = v[0] * e[0] + v[1] * e[1] + v[2] * e[2] - centreX;
            const float y = v[4] * e[0] + v[5] * e[1] + v[6] * e[2];
            const float z = v[8] * e[0] + v[9] * e[1] + v[10] * e[2] - centreZ;
            if (!(y > level) || !(std::fabs(x) < halfX) || !(std::fabs(z) < halfZ)) return false;
        }
    }
    return true;
}

bool QuadCoversRowsBelow(const FrameView& frame, const float corners[4][3], int& row) {
    const int* viewport = frame.viewport;
    float clipFromObject[16];
    MultiplyMatrices(frame.projection, frame.view, clipFromObject);
    // The quad's corners in clip space, then the part in front of the near plane and before the
    // far one (-w <= z <= w).
    constexpr int kMost = 8;
    float polygon[kMost][4];
    int count = 0;
    for (int c = 0; c < 4; ++c) {
        const float* p = corners[c];
        for (int r = 0; r < 4; ++r)
            polygon[count][r] = clipFromObject[r] * p[0] + clipFromObject[4 + r] * p[1] + clipFromObject[8 + r] * p[2] +
                                clipFromObject[12 + r];
        ++count;
    }
    for (const float side : {1.0f, -1.0f}) {
        // Keeps side * z + w >= 0.
        float kept[kMost][4];
        int keptCount = 0;
        for (int k = 0; k < count; ++k) {
            const float* a = polygon[k];
            const float* b = polygon[(k + 1) % count];
            const float da = side * a[2] + a[3];
            const float db = side * b[2] + b[3];
            if (da >= 0 && keptCount < kMost) std::copy(a, a + 4, kept[keptCount++]);
            if ((da >= 0) != (db >= 0) && keptCount < kMost) {
                const float t = da / (da - db);
                for (int r = 0; r < 4; ++r) kept[keptCount][r] = a[r] + t * (b[r] - a[r]);
                ++keptCount;
            }
        }
        count = keptCount;
        for (int k = 0; k < count; ++k) std::copy(kept[k], kept[k] + 4, polygon[k]);
    }
    if (count < 3) return false;
    // In window coordinates the quad is convex: where it meets both the window's left and right
    // columns at a row, it covers that whole row. The rows it covers so at both sides, from the
    // bottom of the window, are the answer.
    float x[kMost], y[kMost];
    for (int k = 0; k < count; ++k) {
        if (!(polygon[k][3] > 0)) return false;
        x[k] = WindowX(viewport, polygon[k]);
        y[k] = WindowY(viewport, polygon[k]);
        if (!std::isfinite(x[k]) || !std::isfinite(y[k])) return false;
    }
    const auto spanAt = [&](float column, float& low, float& high) {
        low = 1e30f;
        high = -1e30f;
        for (int k = 0; k < count; ++k) {
            const int m = (k + 1) % count;
            if ((x[k] - column) * (x[m] - column) > 0) continue;
            const float dx = x[m] - x[k];
            const float at = dx == 0 ? y[k] : y[k] + (column - x[k]) / dx * (y[m] - y[k]);
            low = std::min({low, at, dx == 0 ? y[m] : at});
            high = std::max({high, at, dx == 0 ? y[m] : at});
        }
        return low <= high;
    };
    float lowLeft, highLeft, lowRight, highRight;
    if (!spanAt(static_cast<float>(viewport[0]), lowLeft, highLeft) ||
        !spanAt(static_cast<float>(viewport[0] + viewport[2]), lowRight, highRight))
        return false;
    if (std::max(lowLeft, lowRight) > viewport[1]) return false;
    const int top = static_cast<int>(std::floor(std::min(highLeft, highRight))) - kQuadMargin;
    if (top <= viewport[1]) return false;
    row = std::min(top, viewport[1] + viewport[3]);
    return true;
}

}  // namespace tool
