#pragma once
// What a flat textured quad, drawn with the current matrices, can show of its texture.
//
// A texture seen magnified at every pixel is filtered by its magnifying filter alone, so a
// plain GL_LINEAR minifying filter then gives the same picture as a mipmapped one, without the
// level of detail the rasterizer otherwise works out for every group of pixels. And where a
// quad's texture is cut out by the alpha test, the pixels whose texels are all transparent
// show nothing: a scissor may leave them out.

#include <memory>

#include "render/vector.h"

namespace tool {

// A flat quad as the current model-view and projection matrices and viewport show it.
struct QuadView {
    static constexpr int kMostVisibleCorners = 4 + 6;  // a quad clipped by six planes

    Vector3d eye[4];    // corners in eye space
    double origin[2];   // texture coordinates of corner 0
    double texLow[2];   // the smallest s and t of the corners
    double texHigh[2];  // and the largest
    Vector3d alongS;    // eye-space displacement per unit of s
    Vector3d alongT;    // and per unit of t
    double projection[16];
    int viewport[4];
    // The part of the quad inside the (slightly widened) view, in eye space; none if it is
    // wholly outside.
    Vector3d visible[kMostVisibleCorners];
    int visibleCount;
};

// Reads the current matrices and viewport for the flat quad with these corners (object space, in
// order around it) and texture coordinates, drawn filled or, with outlines, as its edges. False
// whenever what follows cannot be told for sure: outlines, a projective model-view (a shadow), a
// projection other than a centred perspective, a quad that is not an evenly textured
// parallelogram.
bool ViewQuad(const CVector corners[4], const float texCoords[4][2], QuadView& view, bool outlines = false);

// Whether the quad shows a texture of level-0 size width x height magnified at every pixel it
// covers, with room for the rasterizer's rounding.
bool SeenMagnified(const QuadView& view, int width, int height);

// The window row up to which (from the viewport's bottom, that row excluded) the quad shows the
// texture magnified at every pixel it covers there, with a few rows' margin for the pixels a group
// of four still samples above it: the viewport's top when it does everywhere, its bottom when
// no such rows are known. A flat quad seen from above without roll (the sea) is magnified near
// the eye, at the bottom of the window, and minified towards its horizon.
int MagnifiedRowsBelow(const QuadView& view, int width, int height);

// Which texels of a texture's level 0 can pass an alpha test "greater than reference".
class Cutout {
public:
    // From the bound texture's level 0; null if it cannot be read.
    static std::unique_ptr<Cutout> FromBoundTexture(float reference);

    // Whether any texel in columns x0..x1 and rows y0..y1 (inclusive, any integers: the
    // texture repeats) can pass.
    bool AnyPassing(int x0, int y0, int x1, int y1) const;

    int m_width = 0;
    int m_height = 0;
    float m_reference = 0;  // the alpha test's reference the texels were judged for

private:
    long Count(int x0, int y0, int x1, int y1) const;  // within the texture
    std::unique_ptr<long[]> m_sums;                    // (width + 1) x (height + 1) summed counts of passing texels
};

// The window rectangle (x, y, width, height) outside which every pixel of the magnified quad
// samples only texels that fail the current alpha test, as filtered linearly from level 0.
// False if no such rectangle smaller than the quad's own is known (then it is drawn whole).
bool CutoutBox(const QuadView& view, const Cutout& cutout, int box[4]);

// Sets the bound texture's minifying filter unless it is already that one.
void SetMinFilter(int filter);

}  // namespace tool
