#include "scene/sun_light.h"

#include <GL/gl.h>

void CSunLight::Initialize() {
    // The position is given once, under whatever model-view matrix is current now, so the light
    // keeps a fixed place relative to the viewer; only the shadows' direction is fixed in the world.
    const float ambient[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float position[4] = {m_position.x, m_position.y, m_position.z, 1.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHT0);
}
