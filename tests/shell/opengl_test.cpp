// COpenGL over a scripted binding: the pixel format asked for, every failure's code, method and
// line, and releasing a context that is gone or never was.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/app_exception.h"
#include "platform/gl_binding.h"
#include "render/opengl.h"

namespace {

// Each call is answered from the public fields, which a test sets beforehand, and what was asked
// for is written back to others for the test to read. The HWND is ignored, so COpenGL can be run
// here with a null window.
class ScriptedBinding final : public platform::GlBinding {
public:
    // The handles are only the addresses of two int members: non-null, different from each other,
    // and not dereferenced by this class.
    HDC GetDC(HWND) override { return reinterpret_cast<HDC>(&surface); }
    int ChoosePixelFormat(HDC, const platform::PixelFormatRequest& r) override {
        request = r;
        return chooseResult;
    }
    BOOL SetPixelFormat(HDC, int format, const platform::PixelFormatRequest&) override {
        setFormat = format;
        return setResult;
    }
    HGLRC CreateContext(HDC) override { return createResult ? reinterpret_cast<HGLRC>(&context) : nullptr; }
    BOOL MakeCurrent(HDC dc, HGLRC rc) override {
        // Only the call with both arguments null counts as a release, and it counts even when
        // makeCurrentResult makes it fail.
        if (dc == nullptr && rc == nullptr) ++releases;
        // A refused call leaves current as it was, so the field names the last context accepted,
        // not the last one asked for.
        if (makeCurrentResult) current = rc;
        return makeCurrentResult;
    }
    BOOL DeleteContext(HGLRC) override {
        ++deletes;
        return 1;
    }
    BOOL SwapBuffers(HDC) override { return 1; }

    int surface = 0;
    int context = 0;
    platform::PixelFormatRequest request;
    int chooseResult = 7;
    BOOL setResult = 1;
    bool createResult = true;
    BOOL makeCurrentResult = 1;
    int setFormat = 0;
    int releases = 0;
    int deletes = 0;
    HGLRC current = nullptr;  // the context last made current
};

class OpenGLContext : public ::testing::Test {
protected:
    // The COpenGL objects are locals of the test bodies, so they are gone before TearDown takes
    // the binding away, and TearDown runs before the fixture's own binding member is destroyed.
    void SetUp() override { platform::SetGlBindingForTesting(&binding); }
    void TearDown() override { platform::SetGlBindingForTesting(nullptr); }

    // Runs InitializeOpenGL and returns the exception's message, or "" when none was thrown.
    std::string InitializeMessage(COpenGL& gl) {
        try {
            gl.InitializeOpenGL(nullptr, 800, 600, 24);
        } catch (CAppException* e) {
            // The exception is thrown as a pointer and has to be given back through Delete(), not
            // the delete operator. The message is copied into the returned string before owner
            // runs its deleter.
            std::unique_ptr<CAppException, void (*)(CAppException*)> owner(e, [](CAppException* p) { p->Delete(); });
            return e->Message();
        }
        return "";
    }
    ScriptedBinding binding;
};

TEST_F(OpenGLContext, AsksForDoubleBufferedRgbaWithDepthAndNothingElse) {
    COpenGL gl;
    EXPECT_EQ(InitializeMessage(gl), "");
    EXPECT_EQ(binding.request.size, 40);
    EXPECT_EQ(binding.request.version, 1);
    EXPECT_EQ(binding.request.flags,
              platform::PFD_DRAW_TO_WINDOW | platform::PFD_SUPPORT_OPENGL | platform::PFD_DOUBLEBUFFER);
    EXPECT_EQ(binding.request.pixelType, platform::PFD_TYPE_RGBA);
    EXPECT_EQ(binding.request.colorBits, 24);
    EXPECT_EQ(binding.request.depthBits, 24);
    EXPECT_EQ(binding.request.accumBits, 0);
    EXPECT_EQ(binding.request.stencilBits, 0);
    EXPECT_EQ(binding.request.layerMask, 0u);
    // setFormat starts at 0 and chooseResult is 7, so a 7 here can only have come through
    // SetPixelFormat.
    EXPECT_EQ(binding.setFormat, 7) << "the chosen format is the one set";
    EXPECT_EQ(binding.current, reinterpret_cast<HGLRC>(&binding.context)) << "the context made is current";
}

TEST_F(OpenGLContext, EachFailureHasItsCodeMethodAndLine) {
    struct Case {
        const char* name;
        void (*script)(ScriptedBinding&);
        const char* message;
    };
    // Each script breaks one step and leaves the others succeeding, so the message has to come
    // from that step. The method and line are part of the compared text.
    const Case cases[] = {
        {"no format", [](ScriptedBinding& b) { b.chooseResult = 0; },
         "Error: ChoosePixelFormat failed in method: COpenGL::SetupPixelFormat line: 84"},
        {"format refused", [](ScriptedBinding& b) { b.setResult = 0; },
         "Error: SetPixelFormat failed in method: COpenGL::SetupPixelFormat line: 90"},
        {"no context", [](ScriptedBinding& b) { b.createResult = false; },
         "Error: OpenGL initialization failed in method: COpenGL::InitializeOpenGL line: 25"},
        {"not current", [](ScriptedBinding& b) { b.makeCurrentResult = 0; },
         "Error: OpenGL initialization failed in method: COpenGL::InitializeOpenGL line: 30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assignment resets the fields but keeps the object's address, so the pointer registered
        // in SetUp stays valid and no failure carries over from the previous case.
        binding = ScriptedBinding{};
        c.script(binding);
        COpenGL gl;
        EXPECT_EQ(InitializeMessage(gl), c.message);
    }
}

TEST_F(OpenGLContext, ContextMadeBeforeAFailureIsReleasedOnce) {
    binding.makeCurrentResult = 0;
    COpenGL gl;
    EXPECT_NE(InitializeMessage(gl), "");
    // The context exists by now, as only MakeCurrent was refused. Accepting it again leaves
    // Release nothing to fail on.
    binding.makeCurrentResult = 1;
    EXPECT_EQ(gl.Release(), 1);
    EXPECT_EQ(gl.Release(), 1);
    EXPECT_EQ(binding.deletes, 1) << "the second Release finds no context";
}

TEST_F(OpenGLContext, ReleaseWithoutContextDoesNothing) {
    COpenGL gl;
    EXPECT_EQ(gl.Release(), 1);
    EXPECT_EQ(binding.deletes, 0);
    EXPECT_EQ(binding.releases, 0);
}

// One rasterizer thread keeps the slot in a window maximized on a monitor of up to 1920 x 1200,
// two up to 2560 x 1600, four beyond. Where there are no more cores than that, the
// rasterizer's own count (one per core) is left.
TEST(SoftwareRasterizerThreads, FewestThatKeepTheSlotOnTheLargestMonitor) {
    struct Case {
        long pixels;
        int cores;
        // A result of 0 stands for leaving the rasterizer's own count.
        int threads;
    };
    // The limits are inclusive: 1920 x 1200 is 2304000 pixels and gets one thread, one row more is
    // 2305920 and gets two. The cores must exceed the threads: 3840 x 2160 wants four, so 4 cores
    // give 0 and 5 cores give 4.
    const Case cases[] = {
        {800L * 600, 15, 1},   {1920L * 1080, 15, 1}, {1920L * 1200, 15, 1}, {1920L * 1201, 15, 2},
        {2560L * 1440, 15, 2}, {2560L * 1600, 15, 2}, {3840L * 2160, 15, 4}, {0, 15, 1},
        {1920L * 1080, 2, 1},  {1920L * 1080, 1, 0},  {2560L * 1440, 2, 0},  {2560L * 1440, 3, 2},
        {3840L * 2160, 4, 0},  {3840L * 2160, 5, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::SoftwareRasterizerThreads(c.pixels, c.cores), c.threads)
            << c.pixels << " pixels, " << c.cores << " cores";
}

}  // namespace
