#pragma once
// Whether something can be seen at all before it is sent: geometry that lies wholly outside one
// plane of the view volume draws no pixel, and leaving it out spares its vertices.

#include "render/vector.h"

namespace tool {

// Whether every point, under the current model-view matrix (times `extra`, column-major, when
// given) and projection matrix, lies outside one and the same plane of the view volume. Then
// whatever is drawn within their hull shows nothing: each plane is a linear bound in clip
// coordinates, which every blend of the points keeps.
bool OutsideView(const CVector* points, int count, const float* extra = nullptr);

// The window rectangle (real numbers) of what of the convex hull of clip-space points lies in
// front of a plane at w = frontW, just before the near one: the points in front and the
// crossings of that plane by the lines from each of them to each point behind. `any` is false
// when nothing lies in front; `unbounded` tells that a point projected to no finite place (it
// is left out of the rectangle).
struct WindowBounds {
    float left = 0, right = 0, bottom = 0, top = 0;
    bool any = false;
    bool unbounded = false;
};
WindowBounds FrontWindowBounds(const float (*clip)[4], int count, const int viewport[4], float frontW);

// The eight corners of the box low..high.
void BoxCorners(const CVector& low, const CVector& high, CVector corners[8]);

}  // namespace tool
