#pragma once
// OpenGL switches turned for a scope and turned back at its end: a drawing step says once what
// it changes, and undoing it cannot be forgotten on any way out.
//
// GL is asked what a switch was only where the caller cannot know (the query is a call into
// the driver every frame); where the caller knows, it says so and nothing is asked.

#include <GL/gl.h>

namespace tool {

// Off for the scope and on again after it when it was on; a switch that was off is not touched.
class ScopedDisable {
public:
    // Asks GL whether the switch is on.
    explicit ScopedDisable(GLenum capability) : ScopedDisable(capability, glIsEnabled(capability) != GL_FALSE) {}
    // Takes the caller's word for whether the switch is on.
    ScopedDisable(GLenum capability, bool on) : m_capability(capability), m_restore(on) {
        if (m_restore) glDisable(m_capability);
    }
    ~ScopedDisable() {
        if (m_restore) glEnable(m_capability);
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
        if (m_on) glEnable(m_capability);
    }
    ~ScopedEnable() {
        if (m_on) glDisable(m_capability);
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
        glEnable(GL_SCISSOR_TEST);
    }
    ~ScopedScissor() {
        if (m_on) glDisable(GL_SCISSOR_TEST);
    }
    ScopedScissor(const ScopedScissor&) = delete;
    ScopedScissor& operator=(const ScopedScissor&) = delete;

private:
    bool m_on;
};

// The depth comparison every pass of the scene draws with.
inline constexpr GLenum kSceneDepthFunc = GL_LEQUAL;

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
// out of sight) still leaves the same, and a reader finds every one in one place:
// - the current normal: only the raft's mast sends normals (its GLU cylinder's, the last one
//   (0, 1, 0)); the gulls, which send none, are lit with it. They now ask for it themselves,
//   and the record below keeps that from costing a call when it stands already;
// - the texture a quad binds and its last corner's coordinates, which a shadow drawn after it
//   without coordinates of its own (the raft's mast) is cut out with;
// - the terrain strip's last texture coordinates, which what follows draws with;
// - texturing on and a white colour after the mast and the gulls.
namespace handed_on {

// The current normal as this module last set it or was told it stands; unknown after Forget.
struct NormalRecord {
    bool known = false;
    float n[3] = {0, 0, 1};
};
inline NormalRecord g_normal;

// A new context, or state set behind this module's back: nothing is known any more.
inline void Forget() { g_normal.known = false; }
// Records, without a call, the normal a step that sends its own normals (a GLU quadric) left.
inline void NormalLeft(const float normal[3]) {
    g_normal.known = true;
    for (int k = 0; k < 3; ++k) g_normal.n[k] = normal[k];
}
// Makes `normal` current with a call, whatever stands: for a step that must leave it as its own
// drawing does, whatever came before it.
inline void SendNormal(const float normal[3]) {
    glNormal3fv(normal);
    NormalLeft(normal);
}
// Makes `normal` current, with a call only when it is not known to stand already.
inline void Normal(const float normal[3]) {
    if (g_normal.known && g_normal.n[0] == normal[0] && g_normal.n[1] == normal[1] && g_normal.n[2] == normal[2])
        return;
    glNormal3fv(normal);
    NormalLeft(normal);
}
// Texturing on and the colour white: what the raft and the gulls leave after their untextured,
// coloured parts (the mast, the gulls' polygons), drawn or out of sight alike.
inline void WhiteTextured() {
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
}
// The bound texture and the current texture coordinates, as a textured step left them.
inline void Texture(GLuint name, float s, float t) {
    glBindTexture(GL_TEXTURE_2D, name);
    glTexCoord2f(s, t);
}
// The current texture coordinates alone.
inline void TexCoord(float s, float t) { glTexCoord2f(s, t); }

}  // namespace handed_on

}  // namespace tool
