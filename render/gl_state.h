#pragma once
// OpenGL switches turned for a scope and turned back at its end: a drawing step says once what
// it changes, and undoing it cannot be forgotten on any way out. They go through the render
// state's record (render/render_state.h), which answers what a switch was without asking GL.

#include <GL/gl.h>

#include "render/render_state.h"

namespace tool {

// Off for the scope and on again after it when it was on; a switch that was off is not touched.
class ScopedDisable {
public:
    // Whether the switch is on, as the record has it.
    explicit ScopedDisable(GLenum capability) : ScopedDisable(capability, RenderState::Enabled(capability)) {}
    // Takes the caller's word for whether the switch is on.
    ScopedDisable(GLenum capability, bool on) : m_capability(capability), m_restore(on) {
        if (m_restore) RenderState::Disable(m_capability);
    }
    ~ScopedDisable() {
        if (m_restore) RenderState::Enable(m_capability);
    }
    ScopedDisable(const ScopedDisable&) = delete;
    ScopedDisable& operator=(const ScopedDisable&) = delete;

private:
    GLenum m_capability;
    bool m_restore;
};

// On for the scope and off again after it, for a switch that is off outside it; with `when`
// false it is not touched at all.
class ScopedEnable {
public:
    explicit ScopedEnable(GLenum capability, bool when = true) : m_capability(capability), m_on(when) {
        if (m_on) RenderState::Enable(m_capability);
    }
    ~ScopedEnable() {
        if (m_on) RenderState::Disable(m_capability);
    }
    ScopedEnable(const ScopedEnable&) = delete;
    ScopedEnable& operator=(const ScopedEnable&) = delete;

private:
    GLenum m_capability;
    bool m_on;
};

// Drawing limited to a window rectangle (x, y, width, height) for the scope; with `when` false
// nothing is limited and nothing is called.
class ScopedScissor {
public:
    explicit ScopedScissor(const int box[4], bool when = true) : m_on(when) {
        if (!m_on) return;
        glScissor(box[0], box[1], box[2], box[3]);
        RenderState::Enable(GL_SCISSOR_TEST);
    }
    ~ScopedScissor() {
        if (m_on) RenderState::Disable(GL_SCISSOR_TEST);
    }
    ScopedScissor(const ScopedScissor&) = delete;
    ScopedScissor& operator=(const ScopedScissor&) = delete;

private:
    bool m_on;
};

// The depth comparison every pass of the scene draws with.
inline constexpr GLenum kSceneDepthFunc = GL_LEQUAL;

// The pass every element draws in: lit, opaque, both faces, white, cut out where a picture's
// alpha is at most one half.
inline constexpr PassState kScenePass{};
// A planar shadow: unlit translucent black over what lies below it, cut to a textured caster's
// shape where its alpha is at most 0.2.
inline constexpr PassState kShadowPass{false, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, false, 0.2f, {0, 0, 0, 0.3f}};

// Another depth comparison for the scope, and the scene's again after it.
class ScopedDepthFunc {
public:
    explicit ScopedDepthFunc(GLenum function) { glDepthFunc(function); }
    ~ScopedDepthFunc() { glDepthFunc(kSceneDepthFunc); }
    ScopedDepthFunc(const ScopedDepthFunc&) = delete;
    ScopedDepthFunc& operator=(const ScopedDepthFunc&) = delete;
};

// What one element leaves current for those drawn after it, where the picture depends on it.
// Each such hand-over is named here, so that a drawing step that skips its drawing (an element
// out of sight) still leaves the same, and a reader finds every one in one place; everything
// else a pass draws with, it sets itself through the render state:
// - the current normal: only the raft's mast sends normals (its GLU cylinder's, the last one
//   (0, 1, 0)); the gulls, which send none, are lit with it. They now ask for it themselves,
//   and the record keeps that from costing a call when it stands already;
// - the texture a quad binds and its last corner's coordinates, which a shadow drawn after it
//   without coordinates of its own (the raft's mast) is cut out with;
// - the terrain strip's last texture coordinates, which what follows draws with;
// - texturing on and a white colour after the mast and the gulls.
namespace handed_on {

// A new context, or state set behind the render state's back: nothing is known any more.
inline void Forget() { RenderState::Forget(); }
// Records, without a call, the normal a step that sends its own normals (a GLU quadric) left.
inline void NormalLeft(const float normal[3]) { RenderState::NormalLeft(normal); }
// Makes `normal` current with a call, whatever stands: for a step that must leave it as its own
// drawing does, whatever came before it.
inline void SendNormal(const float normal[3]) { RenderState::SendNormal(normal); }
// Makes `normal` current, with a call only when it is not known to stand already.
inline void Normal(const float normal[3]) { RenderState::Normal(normal); }
// Texturing on and the colour white: what the raft and the gulls leave after their untextured,
// coloured parts (the mast, the gulls' polygons), drawn or out of sight alike.
inline void WhiteTextured() {
    RenderState::Colour(1.0f, 1.0f, 1.0f, 1.0f);
    RenderState::Enable(GL_TEXTURE_2D);
}
// The bound texture and the current texture coordinates, as a textured step left them.
inline void Texture(GLuint name, float s, float t) {
    RenderState::BindTexture(name);
    glTexCoord2f(s, t);
}
// The current texture coordinates alone.
inline void TexCoord(float s, float t) { glTexCoord2f(s, t); }

}  // namespace handed_on

}  // namespace tool
