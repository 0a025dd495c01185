/*
 * Tests points against the view volume in clip space and measures the window area a clip-space
 * hull covers. OutsideView folds the current matrices into one object-to-clip matrix, then keeps
 * only the planes that all points share. FrontWindowBounds takes points already in clip space and
 * reads no current matrix. BoxCorners supplies a box in the form OutsideView takes.
 */
#include "render/view_volume.h"

#include "render/frame_clip.h"
#include "render/render_state.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace tool {

namespace {

// A point counts as outside a plane only by more than this share of its coordinates' size, so
// that rounding here never leaves out what the rasterizer would still draw.
constexpr double kSlack = 1e-4;

}  // namespace

bool OutsideView(const CVector* points, int count, const float* extra) {
    if (count <= 0) return false;
    float modelView[16];
    float projection[16];
    ModelView::Current(modelView);
    FrameProjection::Projection(projection);
    double mv[16], p[16], object[16];
    for (int k = 0; k < 16; ++k) {
        mv[k] = modelView[k];
        p[k] = projection[k];
    }
    if (extra != nullptr) {
        double e[16];
        for (int k = 0; k < 16; ++k) e[k] = extra[k];
        double product[16];
        // On the right of the product, so extra acts on the points before the model-view does.
        MultiplyMatrices(mv, e, product);
        for (int k = 0; k < 16; ++k) mv[k] = product[k];
    }
    MultiplyMatrices(p, mv, object);
    // One bit per plane (x < -w, x > w, y < -w, y > w, z < -w, z > w) that every point is beyond.
    unsigned beyondAll = 0x3f;
    for (int i = 0; i < count && beyondAll != 0; ++i) {
        const CVector& v = points[i];
        double clip[4];
        for (int r = 0; r < 4; ++r)
            clip[r] = object[r] * v.x + object[4 + r] * v.y + object[8 + r] * v.z + object[12 + r];
        const double w = clip[3];
        unsigned beyond = 0;
        for (int axis = 0; axis < 3; ++axis) {
            // With x = -10.001 and w = 10 the excess 0.001 is under the slack of about 0.002, so
            // the point still counts as inside.
            const double slack = kSlack * (std::fabs(clip[axis]) + std::fabs(w));
            if (-clip[axis] - w > slack) beyond |= 1u << (2 * axis);
            if (clip[axis] - w > slack) beyond |= 1u << (2 * axis + 1);
        }
        // One point beyond the left plane (1) and one beyond the right (2) leave 0: their hull may
        // cross the view.
        beyondAll &= beyond;
    }
    return beyondAll != 0;
}

void BoxCorners(const CVector& low, const CVector& high, CVector corners[8]) {
    // Bits 0, 1 and 2 of k pick high x, y and z: corner 5 is high x, low y, high z.
    for (int k = 0; k < 8; ++k)
        corners[k] = CVector((k & 1) ? high.x : low.x, (k & 2) ? high.y : low.y, (k & 4) ? high.z : low.z);
}

WindowBounds FrontWindowBounds(const float (*clip)[4], int count, const int viewport[4], float frontW) {
    WindowBounds b;
    const auto add = [&](const float point[4]) {
        const float x = viewport[0] + (point[0] / point[3] + 1) / 2 * viewport[2];
        const float y = viewport[1] + (point[1] / point[3] + 1) / 2 * viewport[3];
        if (!std::isfinite(x) || !std::isfinite(y)) {
            b.unbounded = true;
            return;
        }
        b.left = b.any ? std::min(b.left, x) : x;
        b.right = b.any ? std::max(b.right, x) : x;
        b.bottom = b.any ? std::min(b.bottom, y) : y;
        b.top = b.any ? std::max(b.top, y) : y;
        b.any = true;
    };
    for (int k = 0; k < count; ++k) {
        // Written negated so that a NaN w is skipped too.
        if (!(clip[k][3] >= frontW)) continue;
        add(clip[k]);
        for (int m = 0; m < count; ++m) {
            if (clip[m][3] >= frontW) continue;
            // The divisor is positive, as k is in front and m behind: w of 3 and -1 with frontW 1
            // give t = 0.5.
            const float t = (clip[k][3] - frontW) / (clip[k][3] - clip[m][3]);
            float crossing[4];
            for (int r = 0; r < 4; ++r) crossing[r] = clip[k][r] + t * (clip[m][r] - clip[k][r]);
            crossing[3] = frontW;
            add(crossing);
        }
    }
    return b;
}

}  // namespace tool
