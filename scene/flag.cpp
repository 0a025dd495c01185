// The raft's flag: a 23 x 23 grid of points under the flag picture. The out-of-plane
// displacement travels one row per frame away from the mast; the mast edge never moves.

#include "scene/flag.h"

#include <GL/gl.h>

#include <cmath>

#include "platform/resource_ids.h"
#include "render/render_state.h"
#include "render/texture_loader.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr int kLast = CFlag::kGrid - 1;

}  // namespace

CFlag::~CFlag() { glDeleteTextures(1, &m_texture); }

void CFlag::BuildGrid() {
    // 0.2 units between points, centred on the flag's position; the displacement is
    // sin(8 degrees x i): 0 at the mast, 1 in the middle, about 0.07 at the free edge.
    for (int i = 0; i < kGrid; ++i) {
        for (int j = 0; j < kGrid; ++j) {
            const float across = static_cast<float>(i) / 5;
            const float down = static_cast<float>(j) / 5;
            const float wave = static_cast<float>(std::sin(across * 40 / 360 * kPi * 2));
            m_grid[i][j] = CVector(across - 4.5f, down - 4.5f, wave);
        }
    }
    m_bVerticesStale = true;
}

void CFlag::Initialize() {
    BuildGrid();
    m_texture = tool::LoadTexture(kPictureFlag, "TGA", 0, 0);  // 138 x 94, torn at its free edge
    m_bInitialized = 1;
}

void CFlag::Draw() {
    if (!m_bInitialized) {
        return;
    }
    tool::ModelView::Push();
    Translate(m_position.x, m_position.y, m_position.z);
    // Across the flag runs along world -z and the wave along world x.
    Rotate(90, 0, 1, 0);
    tool::RenderState::Enable(GL_TEXTURE_2D);
    tool::RenderState::BindTexture(m_texture);
    // The 484 quads go as one array; the raft's shadow draws the same array again.
    if (m_bVerticesStale) {
        FillVertices();
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, m_vertices.data());
    glTexCoordPointer(2, GL_FLOAT, 0, m_texCoords.data());
    glDrawArrays(GL_QUADS, 0, kLast * kLast * 4);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    tool::ModelView::Pop();
    // Texturing stays enabled for whatever the raft draws next.
}

void CFlag::FillVertices() {
    m_vertices.resize(static_cast<std::size_t>(kLast) * kLast * 4 * 3);
    float* vertex = m_vertices.data();
    const auto put = [&vertex](const CVector& v) {
        *vertex++ = v.x;
        *vertex++ = v.y;
        *vertex++ = v.z;
    };
    if (m_texCoords.empty()) {
        // One texture cell per grid cell: s and t run from 0 to 1 in 22 steps.
        constexpr float cells = kLast;
        for (int i = 0; i < kLast; ++i) {
            for (int j = 0; j < kLast; ++j) {
                const float s0 = static_cast<float>(i) / cells;
                const float s1 = static_cast<float>(i + 1) / cells;
                const float t0 = static_cast<float>(j) / cells;
                const float t1 = static_cast<float>(j + 1) / cells;
                m_texCoords.insert(m_texCoords.end(), {s0, t0, s0, t1, s1, t1, s1, t0});
            }
        }
    }
    for (int i = 0; i < kLast; ++i) {
        for (int j = 0; j < kLast; ++j) {
            put(m_grid[i][j]);
            put(m_grid[i][j + 1]);
            put(m_grid[i + 1][j + 1]);
            put(m_grid[i + 1][j]);
        }
    }
    m_bVerticesStale = false;
}

void CFlag::Animate() {
    // Rows 1..22 rotate one row away from the mast: the free edge's displacement re-enters at
    // row 1, and row 0 keeps its 0 for ever. Only z moves; x and y are the grid's.
    for (int j = 0; j < kGrid; ++j) {
        const float freeEdge = m_grid[kLast][j].z;
        for (int i = kLast; i >= 1; --i) {
            m_grid[i][j].z = m_grid[i - 1][j].z;
        }
        m_grid[1][j].z = freeEdge;
    }
    m_bVerticesStale = true;
}
