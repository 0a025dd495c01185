// The cost of one scene frame next to a bare clear-and-swap frame, both unpaced in the same
// window (800 x 600 unless --size says otherwise), and the time from start to the first scene
// frame on screen. Run on a display (Xvfb with Mesa's software renderer is the reference).
// Milliseconds.
//
//   render_frame_bench --size WxH ...    first, before any of the below: the window's size
//   render_frame_bench [frames]          the figures, readable
//   render_frame_bench --record [frames] the same figures as one "key=value" line per figure,
//                                        for compare.py, which runs two builds side by side
//   render_frame_bench --views DIR       saves the fixed set of views (below) as DIR/<name>.ppm:
//                                        the same views from two builds compare pixel by pixel
//   render_frame_bench --elements [frames] what each Render group costs: the start view's frame
//                                        with that group hidden alone, against the whole frame
//
// The gulls are placed from a fixed seed here, so that two runs draw the same picture.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>
#include <vector>

#include "scene/scene.h"
#include "tests/support/gl_presenting.h"
#include "tests/support/gull_placement.h"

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

// Processor time in milliseconds: of the whole process (every thread, the rasterizer's too) and
// of the calling thread alone.
double ProcessCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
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

// The gulls as the scene places them, but from a fixed seed: the same picture in every run.
void PlaceGullsFixed(CScene& scene) {
    const std::vector<GullPlacement> placements =
        GullPlacementsFromSeed(20261221, static_cast<int>(std::size(scene.m_seagulls)));
    for (std::size_t i = 0; i < placements.size(); ++i) {
        scene.m_seagulls[i].SetPosition(placements[i].x, placements[i].y, placements[i].z);
        scene.m_seagulls[i].SetFlightAngle(placements[i].flightAngle);
    }
}

struct View {
    std::string name;
    float eye[3];
    float target[3];
    int hidden = -1;  // Render group hidden (0 sky .. 6 gulls), -2 all of them, -1 none
    bool wireframe = false;
    int width = 0;  // a smaller window, where the textures are minified sooner; 0: the whole one
    int height = 0;
};

std::vector<View> Views() {
    std::vector<View> views = {
        {"start", {0, 47, 0}, {1, 47, 1}},
        {"over_island", {-150, 150, -150}, {-149, 149.2f, -149}},
        {"over_island_down", {40, 150, 40}, {40.5f, 142, 40.5f}},
        {"sea_level", {280, 24, 280}, {279, 24.3f, 279}},
        {"sea_level_far_corner", {-290, 24, 290}, {-289, 24.5f, 291}},
        {"raft_side", {60, 40, 140}, {59, 39.6f, 139.2f}},
        {"raft_close", {30, 36, 118}, {29, 35.2f, 117.4f}},
        {"looking_up", {0, 47, 0}, {1, 55, 1}},
        {"looking_up_corner", {290, 140, 290}, {291, 148, 291}},
        {"sky_corner", {300, 150, 300}, {301, 150, 301}},
        {"palm_inside", {52, 40, 49}, {53, 41, 50}},
        {"shadows_low", {-120, 30, -90}, {-119, 30.6f, -89.2f}},
        {"wireframe", {0, 47, 0}, {1, 47, 1}, -1, true},
        {"wireframe_raft", {60, 40, 140}, {59, 39.6f, 139.2f}, -1, true},
        // The flag filling much of the screen, from its waving side and from the mast's side.
        {"flag_close", {20, 42, 101}, {19, 41.9f, 100.8f}},
        {"flag_close_behind", {1, 43, 96}, {2, 42.8f, 96.5f}},
        {"wireframe_flag", {20, 42, 101}, {19, 41.9f, 100.8f}, -1, true},
        {"all_hidden", {0, 47, 0}, {1, 47, 1}, -2},
    };
    const char* groups[7] = {"sky", "terrain", "sea", "palms", "raft", "crates", "gulls"};
    for (int g = 0; g < 7; ++g) views.push_back({std::string("without_") + groups[g], {0, 47, 0}, {1, 47, 1}, g});
    // Without the land or the sea behind them, the shadows blend over the sky.
    views.push_back({"sea_level_without_terrain", {280, 24, 280}, {279, 24.3f, 279}, 1});
    views.push_back({"raft_side_without_terrain", {60, 40, 140}, {59, 39.6f, 139.2f}, 1});
    views.push_back({"over_island_without_terrain", {-150, 150, -150}, {-149, 149.2f, -149}, 1});
    views.push_back({"crates_without_terrain", {110, 45, 40}, {109, 44.5f, 40.3f}, 1});
    views.push_back({"crates_from_below_without_terrain", {100, 24, 20}, {99, 24.4f, 20.5f}, 1});
    views.push_back({"raft_low_without_sea", {40, 28, 160}, {39.4f, 28.2f, 159}, 2});
    // As outlines, where the sea covers nothing: over the land and the sea, at the camera's
    // upper and horizontal bounds, the sky box's edges crossing the sea's outline, and with
    // one element hidden at a time.
    views.push_back({"wireframe_over_island", {-150, 150, -150}, {-149, 149.2f, -149}, -1, true});
    views.push_back({"wireframe_sea_level", {280, 24, 280}, {279, 24.3f, 279}, -1, true});
    views.push_back({"wireframe_upper_bound", {20, 150, -40}, {20.6f, 149.4f, -39.4f}, -1, true});
    views.push_back({"wireframe_horizontal_bound", {300, 60, -20}, {299, 59.7f, -19.8f}, -1, true});
    views.push_back({"wireframe_sky_edge_sea", {300, 30, 300}, {301, 30.05f, 301}, -1, true});
    views.push_back({"wireframe_shallows", {200, 22, 40}, {199, 21.2f, 40.2f}, -1, true});
    for (const int g : {0, 1, 2, 3})
        views.push_back({std::string("wireframe_without_") + groups[g], {0, 47, 0}, {1, 47, 1}, g, true});
    views.push_back({"wireframe_shallows_without_sea", {200, 22, 40}, {199, 21.2f, 40.2f}, 2, true});
    // Low over the shallows and at the tide's height, where the near plane meets the sea; below
    // the sea, looking at the land; at the camera's upper bound over the sea; the sky box's
    // edges crossing the sea's outline; shadows with the sea beyond them; the land under water
    // without the sea.
    views.push_back({"shallows_low", {200, 22, 40}, {199, 21.2f, 40.2f}});
    views.push_back({"shallows_down", {190, 21, -20}, {189.8f, 19, -19.9f}});
    views.push_back({"at_tide_height", {150, 20.5f, 150}, {149, 20.4f, 149}});
    views.push_back({"below_sea", {260, 12, 10}, {259, 12.4f, 10}});
    views.push_back({"upper_bound_over_sea", {280, 150, -280}, {279.4f, 149.3f, -279.4f}});
    views.push_back({"sky_edge_sea", {300, 30, 300}, {301, 30.05f, 301}});
    views.push_back({"shadows_towards_sea", {70, 45, 80}, {69, 44.6f, 79}});
    views.push_back({"shadows_towards_sea_far", {20, 60, 150}, {19.7f, 59.4f, 149}});
    views.push_back({"shallows_without_sea", {200, 22, 40}, {199, 21.2f, 40.2f}, 2});
    // Small windows, where the sky and the palms are seen minified.
    views.push_back({"start_small", {0, 47, 0}, {1, 47, 1}, -1, false, 160, 120});
    views.push_back({"start_quarter", {0, 47, 0}, {1, 47, 1}, -1, false, 400, 300});
    views.push_back({"sky_corner_small", {300, 150, 300}, {301, 150, 301}, -1, false, 200, 150});
    views.push_back({"looking_up_corner_small", {290, 140, 290}, {291, 148, 291}, -1, false, 320, 240});
    // Poses spread over the camera's whole box, from a fixed seed.
    std::srand(7);
    for (int i = 0; i < 36; ++i) {
        const auto uniform = [](float lo, float hi) { return lo + (hi - lo) * (std::rand() % 10000) / 9999.0f; };
        const float x = uniform(-300, 300), y = uniform(24, 150), z = uniform(-300, 300);
        const float heading = uniform(0, 6.2831853f), pitch = uniform(-2.5f, 2.5f);
        char name[32];
        std::snprintf(name, sizeof name, "random_%02d", i);
        // A third of them without the land, a third without the sea.
        views.push_back({name,
                         {x, y, z},
                         {x + std::cos(heading), y + pitch, z + std::sin(heading)},
                         i % 3 == 0 ? -1 : (i % 3 == 1 ? 1 : 2)});
    }
    return views;
}

void ToggleHidden(CScene& scene, int hidden) {
    if (hidden >= 0) scene.ToggleElement(hidden);
    if (hidden == -2)
        for (int g = 0; g < 7; ++g) scene.ToggleElement(g);
}

// Outlines or filled polygons, through the scene where it holds the mode; an earlier build's
// scene, which read the mode back from GL, is given it through GL alone.
template <class Scene>
void SetWireframe(Scene& scene, bool on) {
    if constexpr (requires { scene.SetWireframe(on); }) {
        scene.SetWireframe(on);
    } else {
        glPolygonMode(GL_FRONT_AND_BACK, on ? GL_LINE : GL_FILL);
    }
}

// Draws at the size as a window of that size does: viewport, projection and the scene's view.
void DrawAtSize(CScene& scene, int width, int height) {
    scene.m_pGL->Resize(width, height);
    scene.Resize(width, height);
}

int SaveViews(CScene& scene, const std::string& folder, int windowWidth, int windowHeight) {
    for (const View& view : Views()) {
        ToggleHidden(scene, view.hidden);
        if (view.wireframe) SetWireframe(scene, true);
        // A smaller window's picture is drawn in the lower left corner of this one.
        const int width = view.width > 0 ? std::min(view.width, windowWidth) : windowWidth;
        const int height = view.width > 0 ? std::min(view.height, windowHeight) : windowHeight;
        if (view.width > 0) DrawAtSize(scene, width, height);
        scene.SetCamera(view.eye[0], view.eye[1], view.eye[2], view.target[0], view.target[1], view.target[2], 0, 1, 0);
        // A few frames, so that the camera's lift over the ground has taken effect; the last one
        // is drawn but not presented, so that the back buffer keeps its picture.
        for (int i = 0; i < 2; ++i) scene.RenderFrame();
        COpenGL* presenting = scene.m_pGL;
        scene.m_pGL = nullptr;
        scene.RenderFrame();
        scene.m_pGL = presenting;
        GlxTestWindow::SavePpm(folder + "/" + view.name + ".ppm", GlxTestWindow::ReadBack(width, height), width,
                               height);
        if (view.wireframe) SetWireframe(scene, false);
        if (view.width > 0) DrawAtSize(scene, windowWidth, windowHeight);
        ToggleHidden(scene, view.hidden);
    }
    return 0;
}

// Median wall time, processor time of the whole process and of the main thread, per frame.
struct Cost {
    double median = 0;
    double cpu = 0;
    double mainCpu = 0;
};

template <class Frame>
Cost MeasureCost(int frames, Frame frame) {
    const double process0 = ProcessCpuMs();
    const double thread0 = ThreadCpuMs();
    const auto samples = Measure(frames, frame);
    Cost cost;
    cost.cpu = (ProcessCpuMs() - process0) / frames;
    cost.mainCpu = (ThreadCpuMs() - thread0) / frames;
    cost.median = Summarize(samples).median;
    return cost;
}

// The whole frame and the frame without each group, in turns, so that drift hits them alike; a
// group's cost is what hiding it saves.
template <class Bare, class Frame>
int MeasureElements(CScene& scene, int frames, Bare bare, Frame frame) {
    const char* groups[7] = {"sky", "terrain", "sea", "palms", "raft", "crates", "gulls"};
    constexpr int kRounds = 5;
    std::vector<Cost> costs[9];  // bare, whole, then without each group
    for (int round = 0; round < kRounds; ++round) {
        costs[0].push_back(MeasureCost(frames / kRounds, bare));
        costs[1].push_back(MeasureCost(frames / kRounds, frame));
        for (int g = 0; g < 7; ++g) {
            scene.ToggleElement(g);
            costs[2 + g].push_back(MeasureCost(frames / kRounds, frame));
            scene.ToggleElement(g);
        }
    }
    const auto median = [](std::vector<Cost> list, double Cost::*field) {
        std::vector<double> values;
        for (const Cost& c : list) values.push_back(c.*field);
        return Summarize(values).median;
    };
    std::printf("%-16s %10s %10s %10s   (ms per frame, medians of %d rounds)\n", "", "wall", "processor", "main",
                kRounds);
    const auto line = [&](const char* name, int k) {
        std::printf("%-16s %10.3f %10.3f %10.3f\n", name, median(costs[k], &Cost::median), median(costs[k], &Cost::cpu),
                    median(costs[k], &Cost::mainCpu));
    };
    line("bare frame", 0);
    line("whole frame", 1);
    for (int g = 0; g < 7; ++g) {
        const std::string name = std::string("without ") + groups[g];
        line(name.c_str(), 2 + g);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool record = false;
    bool elements = false;
    std::string viewsFolder;
    int argi = 1;
    int width = GlxTestWindow::kWidth;
    int height = GlxTestWindow::kHeight;
    if (argi + 1 < argc && std::strcmp(argv[argi], "--size") == 0) {
        if (std::sscanf(argv[argi + 1], "%dx%d", &width, &height) != 2 || width < 16 || height < 16 || width > 8192 ||
            height > 8192) {
            std::fprintf(stderr, "render_frame_bench: --size wants WIDTHxHEIGHT, each 16 to 8192, not '%s'\n",
                         argv[argi + 1]);
            return 2;
        }
        argi += 2;
    }
    if (argi < argc && std::strcmp(argv[argi], "--record") == 0) {
        record = true;
        ++argi;
    } else if (argi < argc && std::strcmp(argv[argi], "--elements") == 0) {
        elements = true;
        ++argi;
    } else if (argi + 1 < argc && std::strcmp(argv[argi], "--views") == 0) {
        viewsFolder = argv[argi + 1];
        argi += 2;
    }
    const int frames = argi < argc ? std::max(10, std::atoi(argv[argi])) : 300;
    const auto processStart = Clock::now();

    GlxTestWindow window(width, height);
    const auto contextReady = Clock::now();
    // The loading screen's matrix, under which the light is placed.
    glLoadIdentity();
    glTranslatef(-3.0f, 0.0f, -8.0f);
    // The scene presents through the program's own context object, into this window.
    GlxPresenting presenting(window);
    CScene scene;
    if (!scene.Init(&presenting.gl, nullptr, nullptr, width, height)) return 1;
    PlaceGullsFixed(scene);
    const auto initDone = Clock::now();
    if (!viewsFolder.empty()) return SaveViews(scene, viewsFolder, width, height);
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
    if (elements) return MeasureElements(scene, frames, bare, sceneFrame);
    std::vector<double> bareSamples;
    std::vector<double> sceneSamples;
    double processCpu = 0;
    double threadCpu = 0;
    for (int block = 0; block < 10; ++block) {
        const auto b = Measure(frames / 10, bare);
        const double process0 = ProcessCpuMs();
        const double thread0 = ThreadCpuMs();
        const auto s = Measure(frames / 10, sceneFrame);
        processCpu += ProcessCpuMs() - process0;
        threadCpu += ThreadCpuMs() - thread0;
        bareSamples.insert(bareSamples.end(), b.begin(), b.end());
        sceneSamples.insert(sceneSamples.end(), s.begin(), s.end());
    }
    const Summary bareSummary = Summarize(bareSamples);
    const Summary sceneSummary = Summarize(sceneSamples);
    const double perFrame = processCpu / static_cast<double>(sceneSamples.size());
    const double mainPerFrame = threadCpu / static_cast<double>(sceneSamples.size());

    if (record) {
        std::printf(
            "frames=%zu full_median=%.4f full_p99=%.4f bare_median=%.4f cpu_per_frame=%.4f "
            "main_cpu_per_frame=%.4f\n",
            sceneSamples.size(), sceneSummary.median, sceneSummary.p99, bareSummary.median, perFrame, mainPerFrame);
        return 0;
    }
    std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("frames per kind: %zu (%d x %d, unpaced)\n", sceneSamples.size(), width, height);
    std::printf("bare clear-and-swap frame: median %.3f ms, p99 %.3f ms\n", bareSummary.median, bareSummary.p99);
    std::printf("scene frame (RenderFrame, with its swap): median %.3f ms, p99 %.3f ms\n", sceneSummary.median,
                sceneSummary.p99);
    std::printf("processor per scene frame: %.3f ms (all threads), %.3f ms (main thread)\n", perFrame, mainPerFrame);
    std::printf("scene / bare (median): %.2f (target at most 2)\n", sceneSummary.median / bareSummary.median);
    std::printf("start-up: context %.1f ms, Init %.1f ms, first scene frame at %.1f ms (target 500 ms)\n",
                Milliseconds(contextReady - processStart), Milliseconds(initDone - contextReady),
                Milliseconds(firstFrame - processStart));
    return 0;
}
