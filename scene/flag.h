#pragma once
// CFlag: the raft's flag, a 23 x 23 grid whose out-of-plane wave travels one row per call of
// Animate away from the mast.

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
    int m_bInitialized = 0;        // grid and picture in place; until then nothing is drawn
};
