// The picture the canvas shows while the frame loop waits, kept in a texture of the window's own
// context. Without a compositor nothing keeps a window's pixels: whatever a menu, a dialog or a
// box uncovers on the canvas is lost, and while one is open no frame is drawn to replace it. So
// as the first modal loop starts one more frame is drawn and copied before it is presented, and
// the copy is drawn again whenever the canvas must be repainted while the loop waits. (Copying
// every frame instead cost the software rasterizer a fifth more processor time.)

#include <GL/gl.h>
#include <GL/glx.h>
#include <gtk/gtk.h>

#include <cstring>

#include "platform/application.h"
#include "platform/native_window.h"

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

namespace platform {
namespace {

struct KeptPicture {
    GLuint texture = 0;
    int width = 0;  // the picture, in device pixels
    int height = 0;
    int textureWidth = 0;  // the texture holding it, no smaller
    int textureHeight = 0;
};

KeptPicture g_kept;
bool g_keepNext = false;
int g_npot = -1;  // the context takes textures of any size (-1: not asked yet)

int TextureSize(int size) {
    if (g_npot == 1) return size;
    int power = 1;
    while (power < size) power *= 2;
    return power;
}

bool AnySizeTextures() {
    if (g_npot < 0) {
        const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        g_npot =
            (version != nullptr && version[0] >= '2' && version[0] <= '9') ||
                    (extensions != nullptr && std::strstr(extensions, "GL_ARB_texture_non_power_of_two") != nullptr)
                ? 1
                : 0;
    }
    return g_npot == 1;
}

// The canvas's size in device pixels.
bool CanvasSize(const NativeWindow& window, int* width, int* height) {
    if (window.canvas == nullptr || glXGetCurrentContext() == nullptr) return false;
    const wxSize size = window.canvas->GetClientSize();
    const int scale =
        window.canvas->GetHandle() != nullptr ? gtk_widget_get_scale_factor(window.canvas->GetHandle()) : 1;
    *width = size.x * (scale > 0 ? scale : 1);
    *height = size.y * (scale > 0 ? scale : 1);
    return *width > 0 && *height > 0;
}

}  // namespace

bool FrameLoopWaits() {
    const Application* app = GetApplication();
    return app != nullptr && app->InModalLoop();
}

void KeepNextPicture(bool keep) { g_keepNext = keep; }

bool KeepingPicture() { return g_keepNext; }

void KeepPresentedPicture(const NativeWindow& window) {
    int width = 0;
    int height = 0;
    if (!CanvasSize(window, &width, &height)) return;
    AnySizeTextures();
    // The frame's own state is left as it was: only the texture binding is borrowed.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    if (g_kept.texture == 0) glGenTextures(1, &g_kept.texture);
    glBindTexture(GL_TEXTURE_2D, g_kept.texture);
    if (width > g_kept.textureWidth || height > g_kept.textureHeight || g_kept.width == 0) {
        g_kept.textureWidth = TextureSize(width);
        g_kept.textureHeight = TextureSize(height);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, g_kept.textureWidth, g_kept.textureHeight, 0, GL_RGB, GL_UNSIGNED_BYTE,
                     nullptr);
    }
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
    g_kept.width = width;
    g_kept.height = height;
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

void DrawKeptPicture(const NativeWindow& window) {
    int width = 0;
    int height = 0;
    if (!CanvasSize(window, &width, &height)) return;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(0, 0, width, height);
    for (const GLenum capability :
         {GL_DEPTH_TEST, GL_LIGHTING, GL_BLEND, GL_ALPHA_TEST, GL_CULL_FACE, GL_FOG, GL_SCISSOR_TEST, GL_STENCIL_TEST,
          GL_COLOR_MATERIAL, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_DITHER}) {
        glDisable(capability);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (g_kept.texture != 0 && g_kept.width > 0) {
        // The last picture over the whole canvas, stretched when the canvas has changed size.
        const float right = static_cast<float>(g_kept.width) / static_cast<float>(g_kept.textureWidth);
        const float top = static_cast<float>(g_kept.height) / static_cast<float>(g_kept.textureHeight);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, g_kept.texture);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(-1.0f, -1.0f);
        glTexCoord2f(right, 0.0f);
        glVertex2f(1.0f, -1.0f);
        glTexCoord2f(right, top);
        glVertex2f(1.0f, 1.0f);
        glTexCoord2f(0.0f, top);
        glVertex2f(-1.0f, 1.0f);
        glEnd();
    } else {
        // Nothing presented yet: the colour the context clears to.
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glPopAttrib();
}

void RepaintWhileWaiting(const NativeWindow& window) {
    if (!FrameLoopWaits() || window.canvas == nullptr || glXGetCurrentContext() == nullptr) return;
    DrawKeptPicture(window);
    window.canvas->SwapBuffers();
}

void ForgetKeptPicture() { g_kept = KeptPicture{}; }

}  // namespace platform
