#pragma once
// The GL state the drawing passes share, set through one door. Each pass says what it draws
// with (its switches, blending, alpha test, bound texture, colour, normal, texture mode and
// minifying filter) instead of drawing on whatever the pass before it left, and a call reaches
// GL only where that differs from what this module knows to stand: it keeps a record of every
// entry it set. Reading an entry back is answered from the record, so the frame asks GL nothing.
//
// Whatever changes the state behind its back makes the record wrong: a new context, a loader
// that binds textures, calls of a test's own. Forget then says so; each entry is asked of GL
// once, the next time it is read, and set with a call the next time it is set. An attribute
// stack is taken through PushLighting and PopLighting, which restore the record with GL.
//
// Inside a frame the model-view matrix is recorded too (ModelView below), with the arithmetic
// GL itself uses, so that the steps that look at what an element's matrix shows (the view-volume
// test, the texture filter's view of a quad) never read it back.

#include <GL/gl.h>

namespace tool {

// What a drawing pass draws with, stated whole: lighting, blending (and how), face culling, the
// alpha test "greater than" (always on) and its reference, the current colour. Texturing and
// the texture belong to each step inside the pass, and what passes hand on to one another is
// named in render/gl_state.h.
struct PassState {
    bool lighting = true;
    bool blending = false;
    GLenum blendSource = GL_ONE;
    GLenum blendTarget = GL_ZERO;
    bool cullFace = false;
    float alphaReference = 0.5f;
    float colour[4] = {1, 1, 1, 1};
};

class RenderState {
public:
    // Makes the pass's state current, with a call only for what does not stand already.
    static void Set(const PassState& pass);

    // Nothing is known any more.
    static void Forget();

    // The switches: GL_TEXTURE_2D, GL_LIGHTING, GL_ALPHA_TEST, GL_BLEND, GL_CULL_FACE and
    // GL_SCISSOR_TEST are recorded; any other capability is passed on with a call every time.
    static void Enable(GLenum capability, bool on = true);
    static void Disable(GLenum capability) { Enable(capability, false); }
    static bool Enabled(GLenum capability);

    // glAlphaFunc and what it stands at.
    static void AlphaFunction(GLenum function, float reference);
    static void AlphaFunctionIn(GLenum& function, float& reference);
    static void BlendFunction(GLenum source, GLenum target);
    // The texture bound to GL_TEXTURE_2D.
    static void BindTexture(GLuint name);
    // GL_TEXTURE_ENV_MODE.
    static void TextureMode(GLint mode);

    // The current colour, as floats (a byte b stands as b / 255).
    static void Colour(float r, float g, float b, float a);
    static void ColourBytes(unsigned char r, unsigned char g, unsigned char b);
    // With a call whatever stands: inside glBegin, where each vertex takes its own colour.
    static void SendColour(unsigned char r, unsigned char g, unsigned char b);
    static void ColourIn(float colour[4]);

    // The current normal: set with a call when it is not known to stand already; sent with a
    // call whatever stands; or recorded, without a call, as a step that sends its own normals
    // (a GLU quadric) left it.
    static void Normal(const float normal[3]);
    static void SendNormal(const float normal[3]);
    static void NormalLeft(const float normal[3]);

    // The bound texture's minifying filter, and the filter a texture is known to have without a
    // call (as read when it was made); a texture deleted is told with ForgetTexture.
    static void MinFilter(GLint filter);
    static void MinFilterLeft(GLuint texture, GLint filter);
    static void ForgetTexture(GLuint texture);

    // glPushAttrib(GL_LIGHTING_BIT) and its pop: the lighting switch comes back as recorded.
    static void PushLighting();
    static void PopLighting();
};

// The model-view matrix as GL holds it, kept on the CPU side from LoadIdentity on (the frame's
// start) until Forget (its end): the same numbers, computed as GL computes them. Every matrix
// step of a frame goes through here; outside a frame the calls only pass on to GL, and Current
// asks GL.
class ModelView {
public:
    // glLoadIdentity, recorded: from here on the matrix is known.
    static void LoadIdentity();
    // Records, without a call, the matrix a step that sets it itself (GLU's look-at) left.
    static void Left(const float matrix[16]);
    // Not known any more: outside a frame, or after a step that changes it behind this module.
    static void Forget();
    static void Push();
    static void Pop();
    static void Translate(float x, float y, float z);
    static void Rotate(float angle, float x, float y, float z);
    static void Multiply(const float matrix[16]);
    // The matrix GL holds now, column-major: the record's, or GL's when none is known.
    static void Current(float matrix[16]);
    // Whether Current answers without asking GL.
    static bool Known();
};

}  // namespace tool
