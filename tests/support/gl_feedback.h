#pragma once
// The vertices a drawing sends, read back in GL's feedback mode instead of being drawn: each
// polygon vertex in the drawing's own units, under an orthographic projection that keeps them
// (reach units either way on each axis from the origin) and an identity model-view.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "render/render_state.h"
#include "render/vector.h"

inline std::vector<CVector> FeedbackVertices(const std::function<void()>& draw, float reach) {
    constexpr float kSide = 4000;  // viewport pixels
    tool::ModelView::Forget();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glViewport(0, 0, static_cast<GLsizei>(kSide), static_cast<GLsizei>(kSide));
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-reach, reach, -reach, reach, -reach, reach);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const bool culling = tool::RenderState::Enabled(GL_CULL_FACE);
    tool::RenderState::Disable(GL_CULL_FACE);  // both faces, whichever way they wind
    std::vector<GLfloat> buffer(1 << 18);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint size = glRenderMode(GL_RENDER);
    tool::RenderState::Enable(GL_CULL_FACE, culling);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    EXPECT_GT(size, 0) << "the feedback buffer holds the whole drawing";

    // Window x = (x / reach + 1) * side / 2; window z = (1 - z / reach) / 2.
    std::vector<CVector> vertices;
    for (GLint k = 0; k < size;) {
        const auto token = static_cast<GLint>(buffer[k++]);
        EXPECT_EQ(token, GL_POLYGON_TOKEN) << "polygons only";
        if (token != GL_POLYGON_TOKEN) break;
        const auto count = static_cast<GLint>(buffer[k++]);
        for (GLint v = 0; v < count; ++v, k += 3) {
            vertices.emplace_back((buffer[k] * 2 / kSide - 1) * reach, (buffer[k + 1] * 2 / kSide - 1) * reach,
                                  (1 - 2 * buffer[k + 2]) * reach);
        }
    }
    return vertices;
}
