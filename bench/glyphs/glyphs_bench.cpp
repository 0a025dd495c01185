// Cost of building the 255 outline glyph lists (font lookup, outlines, tessellation) and of
// drawing the loading text with them, in a real GL context on a private Xvfb.
// usage: glyphs_bench [rounds]

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/glyphs.h"
#include "tests/support/glx_test_window.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes its own copy to sort, and needs at least one sample. For an even count the median is the
// upper of the middle two: of 10 rounds, the sixth smallest.
void Report(const char* what, std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    double sum = 0;
    for (double s : samples) sum += s;
    std::printf("%-40s min %8.3f ms  median %8.3f ms  mean %8.3f ms  (%zu rounds)\n", what, samples.front(),
                samples[samples.size() / 2], sum / static_cast<double>(samples.size()), samples.size());
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    std::unique_ptr<GlxTestWindow> gl;
    try {
        gl = std::make_unique<GlxTestWindow>(800, 600, GlxTestWindow::Server::kPrivate);
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "no X server or GLX context: %s\n", error.what());
        return 1;
    }
    // The text is drawn straight into clip space, as the window's set-up projection would hide it.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    std::vector<double> build, draw;
    for (int i = 0; i < rounds; ++i) {
        glDeleteLists(1000, 255);
        glFinish();
        const auto start = Clock::now();
        if (!platform::UseFontOutlines({}, 0, 255, 1000)) {
            std::fprintf(stderr, "the glyph lists could not be built\n");
            return 1;
        }
        glFinish();
        build.push_back(Milliseconds(Clock::now() - start));
    }
    const char text[] = "Loading data...";
    for (int i = 0; i < rounds * 10; ++i) {
        glClear(GL_COLOR_BUFFER_BIT);
        glLoadIdentity();
        glTranslatef(-0.9f, 0.0f, 0.0f);
        glScalef(0.1f, 0.1f, 1.0f);
        const auto start = Clock::now();
        glListBase(1000);
        glCallLists(static_cast<GLsizei>(sizeof text - 1), GL_UNSIGNED_BYTE, text);
        glFinish();
        draw.push_back(Milliseconds(Clock::now() - start));
    }
    Report("build lists for codes 0..254", build);
    Report("draw \"Loading data...\" (to glFinish)", draw);
    return 0;
}
