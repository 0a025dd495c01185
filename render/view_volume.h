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

// The eight corners of the box low..high.
void BoxCorners(const CVector& low, const CVector& high, CVector corners[8]);

}  // namespace tool
