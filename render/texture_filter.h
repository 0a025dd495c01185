#pragma once
// Which minifying filter a texture needs for one flat quad drawn with the current matrices.
// A texture seen magnified at every pixel is filtered by its magnifying filter alone, so a
// plain GL_LINEAR minifying filter then gives the same picture as a mipmapped one, without the
// level of detail the rasterizer otherwise works out for every group of pixels.

#include "render/vector.h"

namespace tool {

// Whether the flat quad with these corners (object space, in order around it) and texture
// coordinates, under the current model-view and projection matrices, viewport and polygon
// mode, shows a texture of level-0 size width x height magnified at every pixel it covers,
// with room for the rasterizer's rounding. False whenever that cannot be told for sure: a
// projective model-view (a shadow), a projection other than a centred perspective, outlines,
// a quad that is not an evenly textured parallelogram, one seen edge-on.
bool SeenMagnified(const CVector corners[4], const float texCoords[4][2], int width, int height);

// Sets the bound texture's minifying filter unless it is already that one.
void SetMinFilter(int filter);

}  // namespace tool
