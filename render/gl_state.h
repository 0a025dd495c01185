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

}  // namespace tool
