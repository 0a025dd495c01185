#pragma once
// CSunLight: OpenGL light 0, configured once; its position is also the shadows' light direction.

#include "scene/scene_object.h"

class CSunLight : public CSceneObject {
public:
    void Initialize() override;
    void Draw() override {}
    void DrawShadow() override {}
    void Animate() override {}
    void UpdateSound() override {}
};
