#pragma once
// Rectangles and rows of the window that a frame's drawing may leave out, worked out from plain
// data: points, the camera's matrices and the viewport. Nothing here draws or asks GL anything.

#include "render/vector.h"

namespace tool {

// The camera's matrices (column-major) and the viewport as they stand between two elements of a
// frame: the model-view matrix is then the camera's view alone.
struct FrameView {
    float view[16] = {};
    float projection[16] = {};
    int viewport[4] = {};

    // Whether the rectangle (x, y, width, height) holds the whole viewport.
    bool CoveredBy(const int box[4]) const;
};

// For the length of a frame, the projection and viewport it is drawn with, kept on the CPU side:
// the steps inside it that need them (the view-volume test, the texture filter's view of a
// quad) take them from here instead of reading them back. Outside a frame there are none, and
// those steps ask GL.
class FrameProjection {
public:
    explicit FrameProjection(const FrameView& frame) : m_prior(s_current) { s_current = &frame; }
    ~FrameProjection() { s_current = m_prior; }
    FrameProjection(const FrameProjection&) = delete;
    FrameProjection& operator=(const FrameProjection&) = delete;

    // The frame being drawn, or none.
    static const FrameView* Current() { return s_current; }
    // Its projection, or GL's when no frame is being drawn.
    static void Projection(float projection[16]);
    // Its viewport, or GL's when no frame is being drawn.
    static void Viewport(int viewport[4]);

private:
    const FrameView* m_prior;
    static inline const FrameView* s_current = nullptr;
};

// The view matrix a look-at from `eye` towards `target` makes when the model-view matrix was the
// identity: the same numbers GL holds after gluLookAt there (single precision, in the order the
// library computes them), so that a frame can keep its view without reading it back.
void LookAtView(const CVector& eye, const CVector& target, const CVector& up, float view[16]);

// What of one element throws a planar shadow: points whose hull holds it and the matrix that
// flattens them onto the ground.
struct ShadowCaster {
    const CVector* points = nullptr;
    int count = 0;
    const float* shadowMatrix = nullptr;
};

// A window rectangle (x, y, width, height) that holds every shadow of the casters as this view
// shows it, with a few pixels' margin; false when none of them can reach the window.
bool ShadowScissorBox(const FrameView& frame, const ShadowCaster* casters, int count, int box[4]);

// Whether the near plane's rectangle lies wholly above `level` and, seen from above, inside the
// rectangle of half sides halfX, halfZ around (centreX, centreZ): then every ray of the window
// crosses that level between the near plane and anything below it.
bool NearPlaneAbove(const FrameView& frame, float level, float centreX, float centreZ, float halfX, float halfZ);

// For a convex quad (world points, in drawing order) drawn filled with this view: the lowest
// window row above which it may leave a pixel uncovered, every row below lying wholly on it (a
// margin of rows kept clear of its outline). False when no such row is known.
bool QuadCoversRowsBelow(const FrameView& frame, const float corners[4][3], int& row);

}  // namespace tool
