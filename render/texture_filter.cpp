// Proofs about what a flat quad's pixels sample of its texture.
//
// Magnified everywhere: at a point of the quad at distance r from the eye and depth z along
// the view axis, a displacement d within the quad's plane moves on screen by at least
// f |d| h / (r z) pixels, where h is the eye's distance to the plane and f the projection's
// pixels per unit at unit depth: the perspective stretches by at least f / z across the line
// of sight, and of d at least the share h / r lies across it. One texel step moves at least
// s_min (the smallest singular value of texels-to-plane) within the plane, so every texel
// covers at least f h s_min / (r z) pixels in every direction. The texture is magnified
// wherever that is above one, and the largest r z over the part of the quad inside the view
// bounds it.
//
// Cut out: a pixel filtered linearly from level 0 blends the four texels around its texture
// coordinates, and its alpha is at most theirs (and the colour's alpha, at most one, only
// lowers it). The texture coordinates a block of pixels can sample lie in the box of those of
// the block's corners, the rays through them meeting the quad's plane in front of the eye.

#include "render/texture_filter.h"

#include "render/frame_clip.h"
#include "render/render_state.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tool {

namespace {

// Below 1 by enough for the rasterizer's finite differences, its approximate logarithm (under
// a tenth of a level) and float rounding: the level of detail stays clearly negative.
constexpr double kMostTexelsPerPixel = 0.85;
// The view's side planes are widened by this share, for the pixels just outside the viewport
// that a group of four still samples.
constexpr double kSideMargin = 0.02;
constexpr int kMostClippedCorners = QuadView::kMostVisibleCorners;
// Side of the blocks of pixels judged at once by the cut-out box.
constexpr int kBlock = 32;
// A texel passes if its alpha, plus this much for the filter's rounding, is above the
// reference (in 1/255).
constexpr double kAlphaRounding = 2.0;
// Texture coordinates beyond this are not looked up (the texel indices would not fit an int).
constexpr double kFarthestTexCoord = 1e4;

// The quad clipped by the six planes of the (slightly widened) view, in eye space. With the
// centred perspective, clip x = p0 x, y = p5 y, w = -z, z = p10 z + p14.
int ClipToView(const QuadView& view, Vector3d polygon[kMostClippedCorners]) {
    const double* p = view.projection;
    const auto distance = [&](const Vector3d& q, int plane) {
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
    int count = 4;
    std::copy(view.eye, view.eye + 4, polygon);
    for (int plane = 0; plane < 6 && count > 0; ++plane) {
        Vector3d clipped[kMostClippedCorners];
        int kept = 0;
        for (int k = 0; k < count; ++k) {
            const Vector3d& from = polygon[k];
            const Vector3d& to = polygon[(k + 1) % count];
            const double dFrom = distance(from, plane);
            const double dTo = distance(to, plane);
            if (dFrom >= 0 && kept < kMostClippedCorners) clipped[kept++] = from;
            if ((dFrom >= 0) != (dTo >= 0) && kept < kMostClippedCorners) {
                const double t = dFrom / (dFrom - dTo);
                clipped[kept++] = from + (to - from) * t;
            }
        }
        std::copy(clipped, clipped + kept, polygon);
        count = kept;
    }
    return count;
}

}  // namespace

bool ViewQuad(const CVector corners[4], const float texCoords[4][2], QuadView& view, bool outlines) {
    if (outlines) return false;
    float m[16];
    float p[16];
    ModelView::Current(m);
    FrameProjection::Projection(p);
    FrameProjection::Viewport(view.viewport);
    // An affine model-view, and a perspective centred on the view axis (what gluPerspective makes).
    if (m[3] != 0 || m[7] != 0 || m[11] != 0 || m[15] != 1) return false;
    if (p[1] != 0 || p[2] != 0 || p[3] != 0 || p[4] != 0 || p[6] != 0 || p[7] != 0 || p[8] != 0 || p[9] != 0 ||
        p[11] != -1 || p[12] != 0 || p[13] != 0 || p[15] != 0 || !(p[0] > 0) || !(p[5] > 0))
        return false;
    if (view.viewport[2] <= 0 || view.viewport[3] <= 0) return false;
    std::copy(p, p + 16, view.projection);
    const Vector3d* eye = view.eye;
    for (int k = 0; k < 4; ++k) {
        const CVector& c = corners[k];
        view.eye[k] = {m[0] * c.x + m[4] * c.y + m[8] * c.z + m[12], m[1] * c.x + m[5] * c.y + m[9] * c.z + m[13],
                       m[2] * c.x + m[6] * c.y + m[10] * c.z + m[14]};
    }
    // The plane's directions of s and t, from the corners 0, 1 and 3.
    const double ds1 = texCoords[1][0] - texCoords[0][0], dt1 = texCoords[1][1] - texCoords[0][1];
    const double ds3 = texCoords[3][0] - texCoords[0][0], dt3 = texCoords[3][1] - texCoords[0][1];
    const double det = ds1 * dt3 - ds3 * dt1;
    if (!(std::fabs(det) > 1e-9)) return false;
    const Vector3d e1 = eye[1] - eye[0];
    const Vector3d e3 = eye[3] - eye[0];
    // [alongS alongT] (ds dt) = e for both edges.
    view.alongS = (e1 * dt3 - e3 * dt1) / det;
    view.alongT = (e3 * ds1 - e1 * ds3) / det;
    view.origin[0] = texCoords[0][0];
    view.origin[1] = texCoords[0][1];
    for (int r = 0; r < 2; ++r) {
        view.texLow[r] = view.texHigh[r] = texCoords[0][r];
        for (int k = 1; k < 4; ++k) {
            view.texLow[r] = std::min(view.texLow[r], static_cast<double>(texCoords[k][r]));
            view.texHigh[r] = std::max(view.texHigh[r], static_cast<double>(texCoords[k][r]));
        }
    }
    // The fourth corner must sit where that even texturing puts it.
    const double ds2 = texCoords[2][0] - texCoords[0][0], dt2 = texCoords[2][1] - texCoords[0][1];
    const Vector3d miss = eye[2] - (eye[0] + view.alongS * ds2 + view.alongT * dt2);
    const double size = std::sqrt(std::max(Dot(e1, e1), Dot(e3, e3)));
    if (!(std::sqrt(Dot(miss, miss)) <= 1e-4 * size && size > 0)) return false;
    view.visibleCount = ClipToView(view, view.visible);
    return true;
}

namespace {

// Whether every pixel of the part `visible` (count corners, eye space) of the quad's plane sees
// its texture magnified.
bool MagnifiedOver(const QuadView& view, int width, int height, const Vector3d* visible, int count) {
    if (width <= 0 || height <= 0) return false;
    const double* p = view.projection;
    const double f = std::min(p[0] * view.viewport[2] / 2.0, p[5] * view.viewport[3] / 2.0);
    // The smallest singular value of texels-to-plane.
    const Vector3d perS = view.alongS / width;
    const Vector3d perT = view.alongT / height;
    const double a = Dot(perS, perS), b = Dot(perS, perT), c = Dot(perT, perT);
    const double trace = a + c;
    const double smallest = (trace - std::sqrt(std::max(0.0, trace * trace - 4 * (a * c - b * b)))) / 2;
    if (!(smallest > 0)) return false;
    const Vector3d normal = Cross(view.alongS, view.alongT);
    const double normalLength = std::sqrt(Dot(normal, normal));
    if (!(normalLength > 0)) return false;
    const double h = std::fabs(Dot(normal, view.eye[0])) / normalLength;
    if (!(h > 0)) return false;
    // Nothing of it inside the view: no pixel samples it, either filter draws the same nothing.
    if (count == 0) return true;
    double farthest = 0;
    double deepest = 0;
    for (int k = 0; k < count; ++k) {
        const Vector3d& v = visible[k];
        farthest = std::max(farthest, Dot(v, v));
        deepest = std::max(deepest, -v.z);
    }
    const double texelsPerPixel = std::sqrt(farthest) * deepest / (f * h * std::sqrt(smallest));
    return texelsPerPixel < kMostTexelsPerPixel;
}

// Rows of margin above a band of the window, for the groups of four pixels across its edge.
constexpr int kBandMargin = 2;

// The visible part of the quad below window row `row` (plus the margin): clipped by the plane
// through the eye and that row.
int ClipBelowRow(const QuadView& view, int row, Vector3d polygon[kMostClippedCorners + 1]) {
    const double* p = view.projection;
    const int* vp = view.viewport;
    // Window y <= row + margin is p5 y / w <= c, with w = -z > 0 inside the view.
    const double c = 2.0 * (row + kBandMargin - vp[1]) / vp[3] - 1;
    const auto distance = [&](const Vector3d& q) { return c * -q.z - p[5] * q.y; };
    int kept = 0;
    const int count = view.visibleCount;
    for (int k = 0; k < count; ++k) {
        const Vector3d& from = view.visible[k];
        const Vector3d& to = view.visible[(k + 1) % count];
        const double dFrom = distance(from);
        const double dTo = distance(to);
        if (dFrom >= 0 && kept <= kMostClippedCorners) polygon[kept++] = from;
        if ((dFrom >= 0) != (dTo >= 0) && kept <= kMostClippedCorners) {
            const double t = dFrom / (dFrom - dTo);
            polygon[kept++] = from + (to - from) * t;
        }
    }
    return kept;
}

}  // namespace

bool SeenMagnified(const QuadView& view, int width, int height) {
    return MagnifiedOver(view, width, height, view.visible, view.visibleCount);
}

int MagnifiedRowsBelow(const QuadView& view, int width, int height) {
    const int bottom = view.viewport[1];
    const int top = bottom + view.viewport[3];
    if (SeenMagnified(view, width, height)) return top;
    const auto magnifiedBelow = [&](int row) {
        Vector3d polygon[kMostClippedCorners + 1];
        const int count = ClipBelowRow(view, row, polygon);
        return MagnifiedOver(view, width, height, polygon, count);
    };
    // The band only grows with its row, and so does what it must hold: the highest row that holds.
    int low = bottom;  // holds (an empty band)
    int high = top;    // does not
    while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        if (magnifiedBelow(middle)) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return low;
}

std::unique_ptr<Cutout> Cutout::FromBoundTexture(float reference) {
    GLint width = 0;
    GLint height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    if (width <= 0 || height <= 0) return nullptr;
    std::vector<unsigned char> alpha(static_cast<std::size_t>(width) * height);
    GLint packing = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packing);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, alpha.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packing);
    if (glGetError() != GL_NO_ERROR) return nullptr;
    auto cutout = std::make_unique<Cutout>();
    cutout->m_width = width;
    cutout->m_height = height;
    cutout->m_reference = reference;
    const std::size_t stride = static_cast<std::size_t>(width) + 1;
    cutout->m_sums = std::make_unique<long[]>(stride * (static_cast<std::size_t>(height) + 1));
    long* sums = cutout->m_sums.get();
    for (int y = 0; y <= height; ++y) sums[static_cast<std::size_t>(y) * stride] = 0;
    for (int x = 0; x <= width; ++x) sums[x] = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool passing = alpha[static_cast<std::size_t>(y) * width + x] + kAlphaRounding > reference * 255.0;
            sums[(y + 1) * stride + x + 1] =
                (passing ? 1 : 0) + sums[y * stride + x + 1] + sums[(y + 1) * stride + x] - sums[y * stride + x];
        }
    return cutout;
}

long Cutout::Count(int x0, int y0, int x1, int y1) const {
    const std::size_t stride = static_cast<std::size_t>(m_width) + 1;
    const long* s = m_sums.get();
    return s[(y1 + 1) * stride + x1 + 1] - s[y0 * stride + x1 + 1] - s[(y1 + 1) * stride + x0] + s[y0 * stride + x0];
}

bool Cutout::AnyPassing(int x0, int y0, int x1, int y1) const {
    // Each range as at most two pieces within the texture.
    const auto pieces = [](int from, int to, int side, int out[2][2]) {
        if (to - from + 1 >= side) {
            out[0][0] = 0;
            out[0][1] = side - 1;
            return 1;
        }
        const int start = ((from % side) + side) % side;
        const int end = start + (to - from);
        if (end < side) {
            out[0][0] = start;
            out[0][1] = end;
            return 1;
        }
        out[0][0] = start;
        out[0][1] = side - 1;
        out[1][0] = 0;
        out[1][1] = end - side;
        return 2;
    };
    int columns[2][2];
    int rows[2][2];
    const int nColumns = pieces(x0, x1, m_width, columns);
    const int nRows = pieces(y0, y1, m_height, rows);
    for (int i = 0; i < nColumns; ++i)
        for (int j = 0; j < nRows; ++j)
            if (Count(columns[i][0], rows[j][0], columns[i][1], rows[j][1]) > 0) return true;
    return false;
}

bool CutoutBox(const QuadView& view, const Cutout& cutout, int box[4]) {
    GLenum function = 0;
    GLfloat reference = 0;
    RenderState::AlphaFunctionIn(function, reference);
    if (!RenderState::Enabled(GL_ALPHA_TEST) || function != GL_GREATER || reference < cutout.m_reference ||
        RenderState::Enabled(GL_SCISSOR_TEST))
        return false;
    const double* p = view.projection;
    const int* vp = view.viewport;
    // The window box of the quad's part inside the view.
    if (view.visibleCount == 0) return false;
    double left = vp[0] + vp[2], right = vp[0], bottom = vp[1] + vp[3], top = vp[1];
    for (int k = 0; k < view.visibleCount; ++k) {
        const Vector3d& v = view.visible[k];
        const double w = -v.z;
        if (!(w > 0)) return false;
        const double x = vp[0] + (p[0] * v.x / w + 1) / 2 * vp[2];
        const double y = vp[1] + (p[5] * v.y / w + 1) / 2 * vp[3];
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::min(bottom, y);
        top = std::max(top, y);
    }
    const int x0 = std::max(vp[0], static_cast<int>(std::floor(left)) - 2);
    const int y0 = std::max(vp[1], static_cast<int>(std::floor(bottom)) - 2);
    const int x1 = std::min(vp[0] + vp[2], static_cast<int>(std::ceil(right)) + 2);
    const int y1 = std::min(vp[1] + vp[3], static_cast<int>(std::ceil(top)) + 2);
    if (x1 <= x0 || y1 <= y0) return false;

    // Texture coordinates where the ray through a window point meets the plane; false if it
    // meets it behind the eye or not at all.
    const Vector3d& origin = view.eye[0];
    const Vector3d& alongS = view.alongS;
    const Vector3d& alongT = view.alongT;
    const Vector3d normal = Cross(alongS, alongT);
    const double reach = Dot(normal, origin);
    const double gss = Dot(alongS, alongS), gst = Dot(alongS, alongT), gtt = Dot(alongT, alongT);
    const double gram = gss * gtt - gst * gst;
    if (!(gram > 0)) return false;
    const auto texCoordsAt = [&](double wx, double wy, double st[2]) {
        const Vector3d ray((2 * (wx - vp[0]) / vp[2] - 1) / p[0], (2 * (wy - vp[1]) / vp[3] - 1) / p[5], -1);
        const double across = Dot(normal, ray);
        const double t = reach / across;
        if (!std::isfinite(t) || !(t > 0)) return false;
        const Vector3d offset = ray * t - origin;
        const double a = Dot(alongS, offset), b = Dot(alongT, offset);
        st[0] = view.origin[0] + (gtt * a - gst * b) / gram;
        st[1] = view.origin[1] + (gss * b - gst * a) / gram;
        return true;
    };
    // Blocks aligned on the window's grid, their corners shared.
    const int bx0 = x0 / kBlock, by0 = y0 / kBlock;
    const int columns = (x1 - 1) / kBlock - bx0 + 1, rows = (y1 - 1) / kBlock - by0 + 1;
    struct Corner {
        bool valid;
        double st[2];
    };
    std::vector<Corner> corners(static_cast<std::size_t>(columns + 1) * (rows + 1));
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= columns; ++i) {
            Corner& c = corners[static_cast<std::size_t>(j) * (columns + 1) + i];
            c.valid = texCoordsAt((bx0 + i) * kBlock, (by0 + j) * kBlock, c.st);
        }
    int needLeft = x1, needRight = x0, needBottom = y1, needTop = y0;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            bool needed = false;
            double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
            for (int corner = 0; corner < 4 && !needed; ++corner) {
                const Corner& c = corners[static_cast<std::size_t>(j + corner / 2) * (columns + 1) + i + corner % 2];
                if (!c.valid) needed = true;
                for (int r = 0; r < 2; ++r) {
                    lo[r] = std::min(lo[r], c.st[r]);
                    hi[r] = std::max(hi[r], c.st[r]);
                }
            }
            if (!needed) {
                // The quad's own range of texture coordinates bounds what its pixels sample.
                for (int r = 0; r < 2; ++r) {
                    lo[r] = std::max(lo[r], view.texLow[r]);
                    hi[r] = std::min(hi[r], view.texHigh[r]);
                }
                if (lo[0] > hi[0] || lo[1] > hi[1]) continue;  // no pixel of the quad here
                // The texels around each sampled point, one more either side for rounding.
                const auto first = [](double v, int side) { return static_cast<int>(std::floor(v * side - 0.5)) - 1; };
                const auto last = [](double v, int side) { return static_cast<int>(std::floor(v * side - 0.5)) + 2; };
                const auto near = [](double v) { return std::fabs(v) < kFarthestTexCoord; };
                if (!(near(lo[0]) && near(hi[0]) && near(lo[1]) && near(hi[1]))) {
                    needed = true;
                } else {
                    needed = cutout.AnyPassing(first(lo[0], cutout.m_width), first(lo[1], cutout.m_height),
                                               last(hi[0], cutout.m_width), last(hi[1], cutout.m_height));
                }
            }
            if (!needed) continue;
            needLeft = std::min(needLeft, (bx0 + i) * kBlock);
            needRight = std::max(needRight, (bx0 + i + 1) * kBlock);
            needBottom = std::min(needBottom, (by0 + j) * kBlock);
            needTop = std::max(needTop, (by0 + j + 1) * kBlock);
        }
    const int bl = std::max(x0, needLeft), br = std::min(x1, needRight);
    const int bb = std::max(y0, needBottom), bt = std::min(y1, needTop);
    if (br <= bl || bt <= bb) {
        box[0] = x0;
        box[1] = y0;
        box[2] = 0;
        box[3] = 0;
        return true;
    }
    if (bl == x0 && br == x1 && bb == y0 && bt == y1) return false;
    box[0] = bl;
    box[1] = bb;
    box[2] = br - bl;
    box[3] = bt - bb;
    return true;
}

void SetMinFilter(int filter) { RenderState::MinFilter(filter); }

}  // namespace tool
