#pragma once
// The mix played straight to the desktop's sound server (PulseAudio, or PipeWire through its
// PulseAudio service) as one stream of the program's own: shown under the program's name,
// icon and role, placed on the user's default output, following it when it changes and free
// to be moved to another one by the user.
//
// The server's own thread asks for sound; the render function given to Start fills it there.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

namespace tonalink_openal {

class ServerStream {
public:
    // Fills count frames of interleaved stereo floats.
    using Render = std::function<void(float* frames, int count)>;

    // A server that does not answer within this is taken for one that is not there.
    static constexpr double kAnswerWithin = 5.0;  // seconds

    // Connects to the user's sound server, quietly: nothing when there is none to reach, or
    // when it leaves a step of the connection, or of the stream's opening, unanswered for
    // answerWithin seconds. sampleRate 0 takes the server's own rate.
    [[nodiscard]] static std::unique_ptr<ServerStream> Connect(int sampleRate, double answerWithin = kAnswerWithin);
    ~ServerStream();
    ServerStream(const ServerStream&) = delete;
    ServerStream& operator=(const ServerStream&) = delete;

    [[nodiscard]] int SampleRate() const { return m_sampleRate; }
    // Opens the stream and plays what render gives from then on; false when the server refuses.
    [[nodiscard]] bool Start(Render render);
    // How long the server lets pass between two of its asks for sound, at most, of late: a
    // change to the mix reaches the speaker whole within it.
    [[nodiscard]] double UpdateSeconds() const;
    // A corked stream asks for nothing and lets the server rest its output; uncorked, what it
    // held is dropped and it asks for its whole latency again at once, so that what plays
    // next starts at the head of it.
    void SetCorked(bool corked);
    // The server went away, or took the stream back.
    [[nodiscard]] bool IsLost() const { return m_lost.load(); }

private:
    ServerStream() = default;
    static void OnContextState(pa_context* context, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnWritable(pa_stream* stream, std::size_t bytes, void* self);
    // Waits on the loop, its lock held, until done says so or the answer limit has gone.
    [[nodiscard]] bool WaitFor(const std::function<bool()>& done);

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    Render m_render;
    int m_sampleRate = 0;
    bool m_corked = false;
    std::uint64_t m_answerWithin = 0;  // microseconds
    std::atomic<bool> m_lost{false};
    std::atomic<int> m_minimumAsk{0};  // frames: the least the server asks for at once
    std::atomic<int> m_recentAsk{0};   // frames: the largest ask of late, forgotten slowly
};

}  // namespace tonalink_openal
