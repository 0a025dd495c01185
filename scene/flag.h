#pragma once
// CFlag: the raft's flag, a 23 x 23 grid whose out-of-plane wave travels one row per call of
// Animate away from the mast.

#include <vector>

#include "scene/scene_object.h"

class CFlag : public CSceneObject {
public:
    static constexpr int kGrid = 23;

    CFlag() = default;
    ~CFlag();  // deletes m_texture

    void Initialize() override;
    void Draw() override;
    void DrawShadow() override {}
    void Animate() override;
    void UpdateSound() override {}

    // Lays out the grid with its initial wave; the first step of Initialize.
    void BuildGrid();

    unsigned int m_texture = 0;
    CVector m_grid[kGrid][kGrid];  // [i across, from the mast][j down]

private:
    // Copies the grid into m_vertices, cell by cell, in the order the quads are drawn.
    void FillVertices();

    // The quads' corners as Draw sends them (three floats each) and their texture coordinates
    // (two each), four per grid cell; the coordinates never change, the corners follow the grid.
    std::vector<float> m_vertices;
    std::vector<float> m_texCoords;
    bool m_bVerticesStale = true;  // the grid has moved since m_vertices was filled
};
