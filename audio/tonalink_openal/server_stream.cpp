#include "audio/tonalink_openal/server_stream.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <algorithm>

namespace tonalink_openal {
namespace {

constexpr const char* kName = "Palmcrest";
constexpr const char* kIconName = "palmcrest";
constexpr const char* kDesktopId = "org.example.palmcrest";
// Ambience and effects of an interactive scene: the servers' policies know "game".
constexpr const char* kRole = "game";
constexpr const char* kThreadName = "pc-audio-out";
// How much sound the server holds ahead of the speaker: the same as the library's own
// output kept (three periods of 1024 frames at 44.1 kHz).
constexpr pa_usec_t kLatency = 70 * PA_USEC_PER_MSEC;
constexpr int kChannels = 2;

// The caller frees the list. Context and stream each take a copy of it, so it can go right after
// either is created.
pa_proplist* Properties() {
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, kName);
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, kDesktopId);
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, kIconName);
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, kRole);
    return properties;
}

}  // namespace

std::unique_ptr<ServerStream> ServerStream::Connect(int sampleRate, double answerWithin) {
    std::unique_ptr<ServerStream> self(new ServerStream());
    self->m_answerWithin = static_cast<pa_usec_t>(answerWithin * PA_USEC_PER_SEC);
    self->m_loop = pa_threaded_mainloop_new();
    if (self->m_loop == nullptr) return nullptr;
    // Named for what it does, not after the thread that happens to start it.
    pa_threaded_mainloop_set_name(self->m_loop, kThreadName);
    pa_proplist* properties = Properties();
    self->m_context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(self->m_loop), kName, properties);
    pa_proplist_free(properties);
    if (self->m_context == nullptr) return nullptr;
    pa_context_set_state_callback(self->m_context, OnContextState, self.get());
    // A server is used where there is one; none is started for the program.
    if (pa_context_connect(self->m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return nullptr;
    if (pa_threaded_mainloop_start(self->m_loop) < 0) return nullptr;

    pa_threaded_mainloop_lock(self->m_loop);
    pa_context* context = self->m_context;
    bool ready = self->WaitFor([context] {
        const pa_context_state_t state = pa_context_get_state(context);
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    }) && pa_context_get_state(context) == PA_CONTEXT_READY;
    if (ready && sampleRate <= 0) {
        struct Answer {
            pa_threaded_mainloop* loop;
            int rate = 0;  // -1: no answer
        } answer{self->m_loop};
        pa_operation* asked = pa_context_get_server_info(
            context,
            [](pa_context*, const pa_server_info* info, void* data) {
                auto* a = static_cast<Answer*>(data);
                a->rate = info != nullptr && info->sample_spec.rate > 0 ? static_cast<int>(info->sample_spec.rate) : -1;
                pa_threaded_mainloop_signal(a->loop, 0);
            },
            &answer);
        ready = asked != nullptr && self->WaitFor([&answer] { return answer.rate != 0; }) && answer.rate > 0;
        if (asked != nullptr) {
            // Unanswered in time: the answer must not arrive after this frame is gone.
            if (pa_operation_get_state(asked) == PA_OPERATION_RUNNING) pa_operation_cancel(asked);
            pa_operation_unref(asked);
        }
        sampleRate = answer.rate;
    }
    pa_threaded_mainloop_unlock(self->m_loop);
    if (!ready) return nullptr;
    self->m_sampleRate = sampleRate;
    return self;
}

bool ServerStream::Start(Render render) {
    m_render = std::move(render);
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32NE;
    spec.rate = static_cast<std::uint32_t>(m_sampleRate);
    spec.channels = kChannels;
    pa_channel_map map;
    pa_channel_map_init_stereo(&map);
    pa_proplist* properties = Properties();
    pa_threaded_mainloop_lock(m_loop);
    m_stream = pa_stream_new_with_proplist(m_context, kName, &spec, &map, properties);
    pa_proplist_free(properties);
    bool ready = false;
    if (m_stream != nullptr) {
        pa_stream_set_state_callback(m_stream, OnStreamState, this);
        pa_stream_set_write_callback(m_stream, OnWritable, this);
        pa_buffer_attr buffer{};
        buffer.maxlength = static_cast<std::uint32_t>(-1);
        buffer.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(kLatency, &spec));
        buffer.prebuf = static_cast<std::uint32_t>(-1);
        buffer.minreq = static_cast<std::uint32_t>(-1);
        buffer.fragsize = static_cast<std::uint32_t>(-1);
        // No device named and none pinned: the stream goes where the default output goes, and
        // wherever the user moves it.
        const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY);
        pa_stream* stream = m_stream;
        ready = pa_stream_connect_playback(stream, nullptr, &buffer, flags, nullptr, nullptr) >= 0 && WaitFor([stream] {
                    const pa_stream_state_t state = pa_stream_get_state(stream);
                    return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
                }) &&
                pa_stream_get_state(stream) == PA_STREAM_READY;
    }
    if (ready) {
        const pa_buffer_attr* granted = pa_stream_get_buffer_attr(m_stream);
        if (granted != nullptr) m_minimumAsk = static_cast<int>(granted->minreq / (kChannels * sizeof(float)));
    }
    pa_threaded_mainloop_unlock(m_loop);
    return ready;
}

void ServerStream::SetCorked(bool corked) {
    pa_threaded_mainloop_lock(m_loop);
    if (m_stream != nullptr && corked != m_corked && pa_stream_get_state(m_stream) == PA_STREAM_READY) {
        m_corked = corked;
        // What the server holds is the silence after the last sound, and a flush while corked
        // would only have it ask for as much silence again at once, to be played before the
        // next sound. It is dropped as the stream starts again instead: the server then asks
        // for its whole latency, mixed from here on, and the first sound leads.
        if (!corked) {
            if (pa_operation* flush = pa_stream_flush(m_stream, nullptr, nullptr)) pa_operation_unref(flush);
        }
        if (pa_operation* cork = pa_stream_cork(m_stream, corked ? 1 : 0, nullptr, nullptr)) pa_operation_unref(cork);
    }
    pa_threaded_mainloop_unlock(m_loop);
}

double ServerStream::UpdateSeconds() const {
    const int frames = std::max(m_minimumAsk.load(), m_recentAsk.load());
    return m_sampleRate > 0 ? static_cast<double>(frames) / m_sampleRate : 0.0;
}

// Takes things down in reverse order of making. The callbacks are removed first, so that
// disconnecting does not call back into an object that is going away. Stopping waits for the loop
// thread to end and therefore comes after the unlock.
ServerStream::~ServerStream() {
    if (m_loop == nullptr) return;
    pa_threaded_mainloop_lock(m_loop);
    if (m_stream != nullptr) {
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_write_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
    }
    if (m_context != nullptr) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    pa_threaded_mainloop_unlock(m_loop);
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

bool ServerStream::WaitFor(const std::function<bool()>& done) {
    struct Timer {
        pa_threaded_mainloop* loop;
        bool expired = false;
    } timer{m_loop};
    pa_time_event* event = pa_context_rttime_new(
        m_context, pa_rtclock_now() + m_answerWithin,
        [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
            auto* t = static_cast<Timer*>(data);
            t->expired = true;
            pa_threaded_mainloop_signal(t->loop, 0);
        },
        &timer);
    while (!done() && !timer.expired) pa_threaded_mainloop_wait(m_loop);
    if (event != nullptr) pa_threaded_mainloop_get_api(m_loop)->time_free(event);
    return !timer.expired || done();
}

void ServerStream::OnContextState(pa_context* context, void* data) {
    auto* self = static_cast<ServerStream*>(data);
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) self->m_lost = true;
    pa_threaded_mainloop_signal(self->m_loop, 0);
}

void ServerStream::OnStreamState(pa_stream* stream, void* data) {
    auto* self = static_cast<ServerStream*>(data);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) self->m_lost = true;
    pa_threaded_mainloop_signal(self->m_loop, 0);
}

void ServerStream::OnWritable(pa_stream* stream, std::size_t bytes, void* data) {
    auto* self = static_cast<ServerStream*>(data);
    constexpr std::size_t frameBytes = kChannels * sizeof(float);
    // The first ask fills the whole latency, and one after a stall more than usual: each is
    // remembered a while, then forgotten a little with every ask.
    const int asked = static_cast<int>(bytes / frameBytes);
    self->m_recentAsk = std::max(asked, self->m_recentAsk.load() * 15 / 16);
    while (bytes >= frameBytes) {
        void* buffer = nullptr;
        std::size_t size = bytes;
        if (pa_stream_begin_write(stream, &buffer, &size) < 0 || buffer == nullptr) return;
        size -= size % frameBytes;
        if (size == 0) {
            pa_stream_cancel_write(stream);
            return;
        }
        self->m_render(static_cast<float*>(buffer), static_cast<int>(size / frameBytes));
        if (pa_stream_write(stream, buffer, size, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
        bytes -= size;
    }
}

}  // namespace tonalink_openal
