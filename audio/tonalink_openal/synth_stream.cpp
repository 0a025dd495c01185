#include "audio/tonalink_openal/synth_stream.h"

#include "audio/tonalink_openal/device_watch.h"
#include "audio/tonalink_openal/fade_out.h"
#include "audio/tonalink_openal/midi_synth.h"
#include "platform/message_box.h"

#include <AL/alext.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

namespace tonalink_openal {
namespace {

// Buffers of 1024 frames (23 ms at 44.1 kHz), six queued.
constexpr int kStreamFrames = 1024;
constexpr int kStreamBuffers = 6;

}  // namespace

SynthStream::SynthStream(std::mutex& mixerLock, const DeviceWatch& output) : m_mixerLock(mixerLock), m_output(output) {}

SynthStream::~SynthStream() = default;

void SynthStream::Start() {
    // The first synthesizer of the process fills FluidSynth's dither tables from the C
    // library's rand() (some 96,000 draws), the generator the scene seeds for the gulls'
    // placement. Started on the caller's thread, during the sounds' loading, it has drawn them
    // before the soundscape's start-up returns, whenever the soundfont loads.
    std::call_once(m_startOnce, [this] { m_started = MidiSynth::Create(m_output.SampleRate()); });
}

bool SynthStream::Screened() {
    std::call_once(m_screenOnce, [this] {
        Start();
        // Without a soundfont only the music is silent: the user learns why at start, once.
        std::string problem = "the music is silent: the FluidSynth synthesizer did not start";
        if (m_started) {
            m_soundfont = FindSoundfont();
            problem = ScreenSoundfont(m_soundfont);
        }
        if (!problem.empty()) {
            std::fprintf(stderr, "%s: %s\n", platform::ProgramShortName().c_str(),
                         platform::Printable(problem).c_str());
            return;
        }
        m_screened = true;
    });
    return m_screened;
}

bool SynthStream::Ensure() {
    m_musicAsked = true;
    std::call_once(m_synthOnce, [this] {
        if (!Screened()) return;
        std::unique_ptr<MidiSynth> synth = std::move(m_started);
        std::vector<ProgramUse> programs;
        {
            std::lock_guard lock(m_preparingLock);
            programs = m_preparedPrograms;
        }
        // The file was screened at start; what is left is the synthesizer's own loading (or
        // a file that changed since), of the presets the files asked for so far can reach.
        const std::string problem = synth->LoadSoundfont(m_soundfont, programs);
        if (!problem.empty()) {
            std::fprintf(stderr, "%s: %s\n", platform::ProgramShortName().c_str(),
                         platform::Printable(problem).c_str());
            return;
        }
        synth->PrepareInstruments(programs);
        std::lock_guard lock(m_mixerLock);
        // Without a device the stream is made when one opens again.
        if (!m_output.IsLost()) Make();
        m_synth = std::move(synth);
    });
    std::lock_guard lock(m_mixerLock);
    return m_synth != nullptr;
}

void SynthStream::PrepareInstrumentsInBackground(const SoundData& midi) {
    Start();
    std::lock_guard lock(m_preparingLock);
    // Only instruments not asked for yet: loading holds the synthesizer, which music may be using.
    std::vector<ProgramUse> programs;
    for (const ProgramUse& use : midi.MidiSummary().programs) {
        const bool loaded = std::any_of(m_preparedPrograms.begin(), m_preparedPrograms.end(), [&](const ProgramUse& p) {
            return p.channel == use.channel && p.program == use.program && p.bank == use.bank && p.notes == use.notes;
        });
        if (!loaded) programs.push_back(use);
    }
    if (programs.empty() && m_requested) return;
    const bool requestedBefore = m_requested;
    const std::size_t preparedBefore = m_preparedPrograms.size();
    m_requested = true;
    m_preparedPrograms.insert(m_preparedPrograms.end(), programs.begin(), programs.end());
    std::shared_future<void> earlier = m_preparing;
    try {
        m_preparing = std::async(std::launch::async, [this, earlier, programs = std::move(programs)] {
                          if (earlier.valid()) earlier.wait();
                          // Before music is asked for, Ensure loads these with the soundfont: it
                          // reads the list after setting the flag that is read here after the list
                          // grew.
                          if (!Screened() || !m_musicAsked) return;
                          if (Ensure()) m_synth->PrepareInstruments(programs);
                      }).share();
    } catch (const std::system_error& e) {
        // Nothing was asked for after all: the next call asks again.
        m_preparedPrograms.resize(preparedBefore);
        m_requested = requestedBefore;
        // The system's own words ("Resource temporarily unavailable") do not say what failed.
        throw std::system_error(e.code(), "the music's instrument loading thread could not be started");
    }
}

void SynthStream::WaitForInstruments() {
    std::shared_future<void> preparing;
    {
        std::lock_guard lock(m_preparingLock);
        preparing = m_preparing;
    }
    if (preparing.valid()) preparing.wait();
}

void SynthStream::SendMidi(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    WaitForInstruments();
    if (!Ensure()) return;
    m_synth->SendShortMessage(status, data1, data2);
}

void SynthStream::ForgetPath(int path) {
    if (m_path == path) m_path = 0;
}

void SynthStream::Make() {
    alGenSources(1, &m_source);
    m_buffers.resize(kStreamBuffers);
    alGenBuffers(kStreamBuffers, m_buffers.data());
    m_free = m_buffers;
}

void SynthStream::Drop() {
    if (m_source != 0) {
        alSourceStop(m_source);
        alSourcei(m_source, AL_BUFFER, 0);
        alDeleteSources(1, &m_source);
        m_source = 0;
    }
    if (!m_buffers.empty()) alDeleteBuffers(static_cast<ALsizei>(m_buffers.size()), m_buffers.data());
    m_buffers.clear();
    m_free.clear();
    if (m_fading && m_synth) m_synth->SilenceAll();
    m_fading = false;
}

void SynthStream::Resume(std::chrono::steady_clock::time_point lostAt, std::chrono::steady_clock::time_point now) {
    if (!m_synth) return;
    Make();
    // The synthesizer rendered nothing meanwhile: the music goes on where it would be by now.
    m_synth->CatchUp(lostAt, now);
}

void SynthStream::Silence(bool musicLeft) {
    if (musicLeft || m_source == 0) {
        m_synth->SilenceAll();
        ++m_generation;
        return;
    }
    // The music ends now rather than some 100 ms later, when what the stream holds would have
    // played out; but ramped down, not cut. The notes sound on under the ramp.
    if (m_fading) return;
    m_fading = true;
    m_fadeStart = std::chrono::steady_clock::now();
    alGetSourcef(m_source, AL_GAIN, &m_fadeGain);
}

void SynthStream::Fade(std::chrono::steady_clock::time_point now, std::chrono::duration<double> update) {
    if (!m_fading) return;
    const float factor = FadeFactor(now - m_fadeStart, update);
    if (factor >= 0.0f) {
        alSourcef(m_source, AL_GAIN, m_fadeGain * factor);
    } else {
        EndFade();
    }
}

void SynthStream::EndFade() {
    if (!m_fading) return;
    m_fading = false;
    m_synth->SilenceAll();
    ++m_generation;
    // What the stream still holds was rendered before the stop: it goes.
    alSourceStop(m_source);
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_source, 1, &buffer);
        m_free.push_back(buffer);
    }
}

void SynthStream::Refill(std::unique_lock<std::mutex>& lock, bool music) {
    ALint queued = 0;
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_source, 1, &buffer);
        m_free.push_back(buffer);
        --queued;
    }
    // With no music left the stream plays out what it holds (the last notes' release).
    if ((!music && !m_fading) || m_free.empty()) return;
    std::vector<ALuint> toFill;
    toFill.swap(m_free);
    const int rate = m_output.SampleRate();
    std::vector<std::vector<float>> rendered(toFill.size(), std::vector<float>(kStreamFrames));
    // Rendering takes the synthesizer's own lock only: callers are not kept waiting.
    const std::uint64_t generation = m_generation;
    lock.unlock();
    for (auto& block : rendered) m_synth->Render(block);
    lock.lock();
    if (generation != m_generation) {
        // The music was stopped meanwhile: what was rendered before the stop is not played.
        m_free.insert(m_free.end(), toFill.begin(), toFill.end());
        return;
    }
    for (std::size_t i = 0; i < toFill.size(); ++i) {
        alBufferData(toFill[i], AL_FORMAT_MONO_FLOAT32, rendered[i].data(),
                     static_cast<ALsizei>(rendered[i].size() * sizeof(float)), rate);
        alSourceQueueBuffers(m_source, 1, &toFill[i]);
    }
    ALint state = AL_STOPPED;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) alSourcePlay(m_source);
}

void SynthStream::Close() {
    Drop();
    m_synth.reset();
}

}  // namespace tonalink_openal
