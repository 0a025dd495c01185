#include "scene/terrain.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "platform/app_exception.h"
#include "platform/resource_ids.h"
#include "render/gl_state.h"
#include "render/render_state.h"
#include "render/texture_loader.h"
#include "render/vector.h"
#include "render/view_volume.h"

namespace {

constexpr float kClipPlaneW = 3.9f;  // a little before the near plane, at 4 units
constexpr float kPixelMargin = 1.0f;

}  // namespace

CTerrain::CTerrain() { SetSize(static_cast<float>(kSamples), 0.0f, static_cast<float>(kSamples)); }

CTerrain::~CTerrain() {
    // Like the texture's name: harmless once the context is gone.
    if (m_stripList != 0) glDeleteLists(m_stripList, 1);
    if (m_dryList != 0) glDeleteLists(m_dryList, 1);
}

void CTerrain::Compose() {
    std::unique_ptr<std::uint8_t[]> field;
    std::size_t size = 0;
    // A field shorter than 456 x 456 would be read past its end by the strip and the camera.
    if (tool::LoadResourceBytes(kTerrainHeights, "TERRAIN", field, size) == 0 || size < kFieldBytes)
        throw new CAppException(ERR_LOAD_IMAGE_RESOURCE, "CTerrain::Compose", 131);
    m_heightField = std::move(field);
    SetTexture(tool::LoadTexture(kPictureGround, nullptr, 1, 0));
    // The strip never changes: its calls are recorded once and replayed every frame.
    if (m_stripList == 0) m_stripList = glGenLists(1);
    if (m_stripList != 0) {
        glNewList(m_stripList, GL_COMPILE);
        IssueStrip();
        glEndList();
    }
    // Most of the strip lies under the sea, whose level never falls to the waterline: those
    // triangles are drawn only when the sea may not cover them.
    m_underwater.clear();
    m_underwaterTop = 0;
    m_dry.assign(kStripVertices - 2, true);
    m_vertices.clear();
    m_vertices.reserve(static_cast<std::size_t>(kStripVertices) * 5);
    for (int n = 0; n < kStripVertices; ++n) {
        const StripSample sample = StripVertex(n);
        m_vertices.insert(m_vertices.end(),
                          {static_cast<float>(sample.column) / kSamples, -static_cast<float>(sample.row) / kSamples,
                           static_cast<float>(static_cast<int>(m_position.x) + sample.column),
                           static_cast<float>(GetHeight(sample.column, sample.row)),
                           static_cast<float>(static_cast<int>(m_position.z) + sample.row)});
    }
    for (int n = 0; n + 2 < kStripVertices; ++n) {
        int vertices[3];
        StripTriangle(n, vertices);
        int top = 0;
        for (const int v : vertices) {
            const StripSample sample = StripVertex(v);
            top = std::max(top, GetHeight(sample.column, sample.row));
        }
        if (static_cast<float>(top) >= m_waterline) continue;
        m_underwater.push_back(n);
        m_dry[static_cast<std::size_t>(n)] = false;
        m_underwaterTop = std::max(m_underwaterTop, top);
    }
    m_runs.clear();
    for (const int n : m_underwater) {
        if (m_runs.empty() || m_runs.back().last != n - 1) {
            m_runs.push_back({n, n, {1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}});
        }
        UnderwaterRun& run = m_runs.back();
        run.last = n;
        int vertices[3];
        StripTriangle(n, vertices);
        for (const int v : vertices) {
            const float* p = &m_vertices[static_cast<std::size_t>(v) * 5 + 2];
            for (int k = 0; k < 3; ++k) {
                run.low[k] = std::min(run.low[k], p[k]);
                run.high[k] = std::max(run.high[k], p[k]);
            }
        }
    }
    if (m_dryList == 0 && !m_underwater.empty()) m_dryList = glGenLists(1);
    if (m_dryList != 0) {
        glNewList(m_dryList, GL_COMPILE);
        IssueDryTriangles();
        glEndList();
    }
}

int CTerrain::GetHeight(int column, int row) const {
    // The strip's far edge (index 456) takes the last drawn sample (448).
    if (column >= kSamples) column -= kDrawStep;
    if (row >= kSamples) row -= kDrawStep;
    if (m_heightField == nullptr || column < 0 || row < 0 || column >= kSamples || row >= kSamples) return 0;
    return m_heightField[static_cast<std::size_t>(row) * kSamples + column];
}

CTerrain::StripSample CTerrain::StripVertex(int n) {
    // Bands of 8 columns, travelling alternately forward and back along z so that consecutive
    // bands share their turning row and the strip never breaks. Within a row of a forward band
    // the vertex at the band's far column comes first; a backward band starts at its near one.
    const int band = n / (2 * kBandRows);
    const int step = n % (2 * kBandRows) / 2;
    const bool second = n % 2 == 1;
    const bool forward = band % 2 == 0;
    const int column = band * kDrawStep + ((forward != second) ? kDrawStep : 0);
    const int row = forward ? step * kDrawStep : kSamples - step * kDrawStep;
    return {column, row};
}

void CTerrain::StripTriangle(int n, int vertices[3]) {
    const int odd = n % 2;
    vertices[0] = n + odd;
    vertices[1] = n + 1 - odd;
    vertices[2] = n + 2;
}

void CTerrain::CoverUnderwater(bool covered, const int (*keepBoxes)[4], int count, const tool::FrameView* view) {
    m_covered = covered;
    m_keepView.reset();
    if (view != nullptr) m_keepView = *view;
    m_keepBoxes.clear();
    for (int i = 0; i < count; ++i)
        m_keepBoxes.push_back({keepBoxes[i][0], keepBoxes[i][1], keepBoxes[i][2], keepBoxes[i][3]});
}

void CTerrain::IssueDryTriangles() const {
    glBegin(GL_TRIANGLES);
    const int originX = static_cast<int>(m_position.x);
    const int originZ = static_cast<int>(m_position.z);
    auto under = m_underwater.begin();
    for (int n = 0; n + 2 < kStripVertices; ++n) {
        if (under != m_underwater.end() && *under == n) {
            ++under;
            continue;
        }
        int vertices[3];
        StripTriangle(n, vertices);
        for (const int v : vertices) {
            const StripSample sample = StripVertex(v);
            glTexCoord2f(static_cast<float>(sample.column) / kSamples, -static_cast<float>(sample.row) / kSamples);
            glVertex3i(originX + sample.column, GetHeight(sample.column, sample.row), originZ + sample.row);
        }
    }
    glEnd();
}

bool CTerrain::UnderwaterReaching() {
    m_kept.clear();
    tool::FrameView frame;
    if (m_keepView) {
        frame = *m_keepView;
    } else {
        glGetFloatv(GL_MODELVIEW_MATRIX, frame.view);
        glGetFloatv(GL_PROJECTION_MATRIX, frame.projection);
        glGetIntegerv(GL_VIEWPORT, frame.viewport);
    }
    const float* view = frame.view;
    const float* projection = frame.projection;
    const GLint* viewport = frame.viewport;
    float clipFromWorld[16];
    MultiplyMatrices(projection, view, clipFromWorld);
    const auto clipOf = [&](const float p[3], float clip[4]) {
        for (int r = 0; r < 4; ++r)
            clip[r] = clipFromWorld[r] * p[0] + clipFromWorld[4 + r] * p[1] + clipFromWorld[8 + r] * p[2] +
                      clipFromWorld[12 + r];
    };
    const auto meetsABox = [&](const tool::WindowBounds& b) {
        if (b.unbounded) return true;
        if (!b.any) return false;
        for (const auto& box : m_keepBoxes) {
            if (b.left <= box[0] + box[2] + kPixelMargin && b.right >= box[0] - kPixelMargin &&
                b.bottom <= box[1] + box[3] + kPixelMargin && b.top >= box[1] - kPixelMargin)
                return true;
        }
        return false;
    };
    for (const UnderwaterRun& run : m_runs) {
        // The run's box first: most runs lie far from every shadow.
        float corners[8][4];
        for (int k = 0; k < 8; ++k) {
            const float p[3] = {(k & 1) != 0 ? run.high[0] : run.low[0], (k & 2) != 0 ? run.high[1] : run.low[1],
                                (k & 4) != 0 ? run.high[2] : run.low[2]};
            clipOf(p, corners[k]);
        }
        if (!meetsABox(tool::FrontWindowBounds(corners, 8, viewport, kClipPlaneW))) continue;
        for (int n = run.first; n <= run.last; ++n) {
            int vertices[3];
            StripTriangle(n, vertices);
            float clip[3][4];
            for (int k = 0; k < 3; ++k) clipOf(&m_vertices[static_cast<std::size_t>(vertices[k]) * 5 + 2], clip[k]);
            if (meetsABox(tool::FrontWindowBounds(clip, 3, viewport, kClipPlaneW))) m_kept.push_back(n);
        }
    }
    return !m_kept.empty();
}

void CTerrain::DrawKept() {
    m_indices.clear();
    auto kept = m_kept.begin();
    for (int n = 0; n + 2 < kStripVertices; ++n) {
        const bool underwaterKept = kept != m_kept.end() && *kept == n;
        if (underwaterKept) ++kept;
        if (!underwaterKept && !m_dry[static_cast<std::size_t>(n)]) continue;
        int vertices[3];
        StripTriangle(n, vertices);
        for (const int v : vertices) m_indices.push_back(static_cast<unsigned short>(v));
    }
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glInterleavedArrays(GL_T2F_V3F, 0, m_vertices.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_indices.size()), GL_UNSIGNED_SHORT, m_indices.data());
    glPopClientAttrib();
}

void CTerrain::IssueStrip() const {
    glBegin(GL_TRIANGLE_STRIP);
    const int originX = static_cast<int>(m_position.x);
    const int originZ = static_cast<int>(m_position.z);
    for (int n = 0; n < kStripVertices; ++n) {
        const StripSample sample = StripVertex(n);
        glTexCoord2f(static_cast<float>(sample.column) / kSamples, -static_cast<float>(sample.row) / kSamples);
        glVertex3i(originX + sample.column, GetHeight(sample.column, sample.row), originZ + sample.row);
    }
    glEnd();
}

void CTerrain::Draw() {
    // Nothing to draw until Compose has run (it may never have, after an audio failure).
    if (m_heightField == nullptr) return;
    const tool::ScopedEnable texturing(GL_TEXTURE_2D);
    tool::RenderState::BindTexture(m_texture);
    // Lit, the white ground colour comes out white whatever the light (its ambient alone is
    // full), so the strip's many vertices are sent unlit: the same colour for less work.
    const OpaqueWhitePicture white;  // the ground is a bitmap
    // Under a filled sea seen from above, the land below the waterline is hidden wherever no
    // shadow blends over it: then only the dry triangles are sent.
    const bool covered = m_covered && m_dryList != 0;
    m_covered = false;
    const int dry = kStripVertices - 2 - UnderwaterTriangles();
    if (covered) {
        if (!m_keepBoxes.empty() && UnderwaterReaching()) {
            DrawKept();
            m_sentTriangles = dry + static_cast<int>(m_kept.size());
        } else {
            glCallList(m_dryList);
            m_sentTriangles = dry;
        }
        // What comes after may draw with the current coordinates: they are the strip's last.
        const float* last = &m_vertices[static_cast<std::size_t>(kStripVertices - 1) * 5];
        tool::handed_on::TexCoord(last[0], last[1]);
    } else {
        if (m_stripList != 0) {
            glCallList(m_stripList);
        } else {
            IssueStrip();
        }
        m_sentTriangles = kStripVertices - 2;
    }
}
