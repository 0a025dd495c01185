// The program's stream on the user's sound server, played at three steady levels: 0.25 from
// the start, 0.5 for whatever the stream is asked for once it is corked, 0.75 from the moment
// it is uncorked again. The caller records the sink's monitor and reads the levels back: none
// of the corked level may be heard. Exits 2 when no server answers, 1 when the stream does not
// play.

#include "audio/tonalink_openal/server_stream.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using namespace std::chrono_literals;

std::atomic<float> g_level{0.25f};
std::atomic<long> g_frames{0};  // rendered at the level now played

// Until the stream has rendered the frames at the level now played, or a while has gone.
bool Rendered(long frames) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (g_frames.load() < frames) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

void Play(float level) {
    g_level = level;
    g_frames = 0;
}

}  // namespace

int main() {
    auto stream = tonalink_openal::ServerStream::Connect(0);
    if (!stream) return 2;
    const bool started = stream->Start([](float* frames, int count) {
        std::fill(frames, frames + 2 * count, g_level.load());
        g_frames += count;
    });
    if (!started) return 2;
    // A server may hold the first fill back for a while before it plays it.
    const long aWhile = stream->SampleRate() * 4 / 10;
    if (!Rendered(aWhile)) {
        std::printf("the stream did not play\n");
        return 1;
    }
    // Once the cork is on its way: what the server was asked for before it may still play.
    stream->SetCorked(true);
    Play(0.5f);
    std::this_thread::sleep_for(600ms);
    Play(0.75f);
    stream->SetCorked(false);
    if (!Rendered(aWhile)) {
        std::printf("the stream did not play again once uncorked\n");
        return 1;
    }
    std::this_thread::sleep_for(200ms);  // what the server holds reaches the monitor
    std::printf("played, corked and uncorked at %d Hz\n", stream->SampleRate());
    return stream->IsLost() ? 1 : 0;
}
