// The cost of one scene frame next to a bare clear-and-swap frame, both unpaced in the same
// 800 x 600 window, and the time from start to the first scene frame on screen.
// Run on a display (Xvfb with Mesa's software renderer is the reference). Milliseconds.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "glx_test_window.h"
#include "scene/scene.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Summary {
    double median;
    double p99;
};

Summary Summarize(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) { return samples[static_cast<std::size_t>(q * (samples.size() - 1))]; };
    return {at(0.5), at(0.99)};
}

// One frame each, finished by the renderer before the clock stops.
template <class Frame>
std::vector<double> Measure(int frames, Frame frame) {
    std::vector<double> samples;
    samples.reserve(frames);
    for (int i = 0; i < frames; ++i) {
        const auto start = Clock::now();
        frame();
        glFinish();
        samples.push_back(Milliseconds(Clock::now() - start));
    }
    return samples;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    const auto processStart = Clock::now();

    GlxTestWindow window;
    const auto contextReady = Clock::now();
    // The loading screen's matrix, under which the light is placed.
    glLoadIdentity();
    glTranslatef(-3.0f, 0.0f, -8.0f);
    // The scene presents through the program's own context object, into this window.
    GlxPresenting presenting(window);
    CScene scene;
    if (!scene.Init(&presenting.gl, nullptr, nullptr, GlxTestWindow::kWidth, GlxTestWindow::kHeight)) return 1;
    const auto initDone = Clock::now();
    scene.RenderFrame();
    glFinish();
    const auto firstFrame = Clock::now();

    // Warm both paths up, then interleave the two kinds in blocks so drift hits them alike.
    const auto bare = [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        window.Swap();
    };
    const auto sceneFrame = [&] { scene.RenderFrame(); };
    Measure(20, bare);
    Measure(20, sceneFrame);
    std::vector<double> bareSamples;
    std::vector<double> sceneSamples;
    for (int block = 0; block < 10; ++block) {
        const auto b = Measure(frames / 10, bare);
        const auto s = Measure(frames / 10, sceneFrame);
        bareSamples.insert(bareSamples.end(), b.begin(), b.end());
        sceneSamples.insert(sceneSamples.end(), s.begin(), s.end());
    }
    const Summary bareSummary = Summarize(bareSamples);
    const Summary sceneSummary = Summarize(sceneSamples);

    std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("frames per kind: %zu (800 x 600, unpaced)\n", sceneSamples.size());
    std::printf("bare clear-and-swap frame: median %.3f ms, p99 %.3f ms\n", bareSummary.median, bareSummary.p99);
    std::printf("scene frame (RenderFrame, with its swap): median %.3f ms, p99 %.3f ms\n", sceneSummary.median,
                sceneSummary.p99);
    std::printf("scene / bare (median): %.2f (target at most 2)\n", sceneSummary.median / bareSummary.median);
    std::printf("start-up: context %.1f ms, Init %.1f ms, first scene frame at %.1f ms (target 500 ms)\n",
                Milliseconds(contextReady - processStart), Milliseconds(initDone - contextReady),
                Milliseconds(firstFrame - processStart));
    return 0;
}
