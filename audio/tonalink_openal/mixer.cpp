#include "audio/tonalink_openal/mixer.h"

#include "audio/tonalink_openal/midi_synth.h"
#include "audio/tonalink_openal/volume.h"

#include <AL/alext.h>

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>
#include <system_error>
#include <utility>

namespace tonalink_openal {
namespace {

using tonalink::DS3DBUFFER;
using tonalink::DS3DLISTENER;

// The mixer thread's period: well inside one stream buffer and one 28 ms frame.
constexpr auto kTickPeriod = std::chrono::milliseconds(5);
// Without a device there is nothing to feed: the thread only looks in now and then, and
// tries the device again once a second.
constexpr auto kLostPeriod = std::chrono::milliseconds(100);
// The synthesizer's stream: buffers of 1024 frames (23 ms at 44.1 kHz), six queued.
constexpr int kStreamFrames = 1024;
constexpr int kStreamBuffers = 6;
// Plays of a counted repeat queued ahead of time; the rest follow as they finish.
constexpr std::uint32_t kQueueAhead = 4;
constexpr double kSpeedOfSound = 343.3;  // metres per second
constexpr const char* kThreadName = "pc-audio-mixer";

// The music engine's frame is left-handed, OpenAL's right-handed: mirror z at the boundary.
void SetVector(ALuint source, ALenum parameter, const tonalink::D3DVECTOR& v) {
    alSource3f(source, parameter, v.x, v.y, -v.z);
}

}  // namespace

std::shared_ptr<Mixer> Mixer::Create() {
    auto output = DeviceWatch::Open();
    if (!output) return nullptr;
    std::shared_ptr<Mixer> mixer(new Mixer(std::move(output)));
    mixer->ApplyListener();
    mixer->StartThread();
    return mixer;
}

Mixer::Mixer(std::unique_ptr<DeviceWatch> output) : m_output(std::move(output)) {}

void Mixer::StartThread() {
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error& e) {
        // The system's own words ("Resource temporarily unavailable") do not say what failed.
        throw std::system_error(e.code(), "the sound mixer's thread could not be started");
    }
    // Named so that its share of the processor can be told apart from OpenAL Soft's own.
    pthread_setname_np(m_thread.native_handle(), kThreadName);
}

Mixer::~Mixer() {
    WaitForInstruments();
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
    for (auto& [id, voice] : m_voices) {
        if (voice.source != 0) {
            alSourceStop(voice.source);
            alDeleteSources(1, &voice.source);
        }
    }
    m_voices.clear();
    DropStream();
    m_synth.reset();
}

bool Mixer::DeviceLost() {
    std::lock_guard lock(m_mutex);
    return m_output->IsLost() || m_output->DeviceSaysLost();
}

// ---- performances -------------------------------------------------------------------------

int Mixer::AddPerformance() {
    std::lock_guard lock(m_mutex);
    const int id = m_nextId++;
    m_performances[id].started = Clock::now();
    return id;
}

void Mixer::RemovePerformance(int performance) {
    StopKey(performance, 0);
    std::lock_guard lock(m_mutex);
    m_performances.erase(performance);
}

void Mixer::SetMasterVolume(int performance, long volume) {
    std::lock_guard lock(m_mutex);
    auto found = m_performances.find(performance);
    if (found == m_performances.end()) return;
    found->second.masterVolume = std::clamp(volume, kMinMasterVolume, kMaxMasterVolume);
    for (const auto& [id, path] : m_paths) {
        if (path.performance == performance) ApplyPath(id);
    }
}

long Mixer::MasterVolume(int performance) {
    std::lock_guard lock(m_mutex);
    return ValueOr(m_performances, performance, 0L, &Performance::masterVolume);
}

void Mixer::SetMasterTempo(int performance, float factor) {
    std::lock_guard lock(m_mutex);
    auto found = m_performances.find(performance);
    if (found == m_performances.end()) return;
    found->second.tempo = factor;
    if (m_synth) m_synth->SetTempoFactor(factor);
}

float Mixer::MasterTempo(int performance) {
    std::lock_guard lock(m_mutex);
    return ValueOr(m_performances, performance, 1.0f, &Performance::tempo);
}

tonalink::REFERENCE_TIME Mixer::Now(int performance) {
    std::lock_guard lock(m_mutex);
    return ValueOr(m_performances, performance, tonalink::REFERENCE_TIME{0}, [](const Performance& found) {
        const auto elapsed = Clock::now() - found.started;
        return std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() / 100;
    });
}

// ---- paths --------------------------------------------------------------------------------

int Mixer::AddPath(int performance, bool is3D, bool active) {
    std::lock_guard lock(m_mutex);
    const int id = m_nextId++;
    Path& path = m_paths[id];
    path.performance = performance;
    path.is3D = is3D;
    path.active = active;
    return id;
}

void Mixer::RemovePath(int pathId) {
    StopPath(pathId);
    std::lock_guard lock(m_mutex);
    m_paths.erase(pathId);
    if (m_streamPath == pathId) m_streamPath = 0;
}

void Mixer::SetPathActive(int pathId, bool active) {
    std::lock_guard lock(m_mutex);
    auto found = m_paths.find(pathId);
    if (found == m_paths.end()) return;
    found->second.active = active;
    ApplyPath(pathId);
}

bool Mixer::PathIsActive(int pathId) {
    std::lock_guard lock(m_mutex);
    return ValueOr(m_paths, pathId, false, &Path::active);
}

bool Mixer::PathIs3D(int pathId) {
    std::lock_guard lock(m_mutex);
    return ValueOr(m_paths, pathId, false, &Path::is3D);
}

int Mixer::PathPerformance(int pathId) {
    std::lock_guard lock(m_mutex);
    return ValueOr(m_paths, pathId, 0, &Path::performance);
}

void Mixer::SetPathVolume(int pathId, long volume, std::uint32_t fadeMilliseconds) {
    std::lock_guard lock(m_mutex);
    auto found = m_paths.find(pathId);
    if (found == m_paths.end()) return;
    Path& path = found->second;
    const auto target = static_cast<float>(std::clamp(volume, kMinBufferVolume, kMaxBufferVolume));
    path.fadeFrom = path.volume;
    path.fadeTo = target;
    path.fadeStart = Clock::now();
    path.fadeLength = std::chrono::milliseconds(fadeMilliseconds);
    if (fadeMilliseconds == 0) path.volume = target;
    ApplyPath(pathId);
}

// ---- 3D -----------------------------------------------------------------------------------

DS3DBUFFER Mixer::Buffer3D(int pathId) {
    std::lock_guard lock(m_mutex);
    return ValueOr(m_paths, pathId, DS3DBUFFER{}, &Path::buffer);
}

void Mixer::Change3DBuffer(int pathId, const std::function<void(DS3DBUFFER&)>& change, bool deferred) {
    std::lock_guard lock(m_mutex);
    auto apply = [this, pathId, change] {
        auto found = m_paths.find(pathId);
        if (found == m_paths.end()) return;
        change(found->second.buffer);
        ApplyPath(pathId);
    };
    if (deferred) {
        m_deferred.push_back(apply);
    } else {
        apply();
    }
}

DS3DLISTENER Mixer::Listener() {
    std::lock_guard lock(m_mutex);
    return m_listener;
}

void Mixer::ChangeListener(const std::function<void(DS3DLISTENER&)>& change, bool deferred) {
    std::lock_guard lock(m_mutex);
    auto apply = [this, change] {
        change(m_listener);
        ApplyListener();
    };
    if (deferred) {
        m_deferred.push_back(apply);
    } else {
        apply();
    }
}

void Mixer::CommitDeferred() {
    std::lock_guard lock(m_mutex);
    auto pending = std::move(m_deferred);
    m_deferred.clear();
    for (auto& apply : pending) apply();
}

void Mixer::ApplyListener() {
    const DS3DLISTENER& l = m_listener;
    alListener3f(AL_POSITION, l.vPosition.x, l.vPosition.y, -l.vPosition.z);
    alListener3f(AL_VELOCITY, l.vVelocity.x, l.vVelocity.y, -l.vVelocity.z);
    const ALfloat orientation[6] = {l.vOrientFront.x, l.vOrientFront.y, -l.vOrientFront.z,
                                    l.vOrientTop.x,   l.vOrientTop.y,   -l.vOrientTop.z};
    alListenerfv(AL_ORIENTATION, orientation);
    alDopplerFactor(std::max(0.0f, l.flDopplerFactor));
    // The distance factor is metres per scene unit; OpenAL wants the speed in scene units.
    if (l.flDistanceFactor > 0.0f) alSpeedOfSound(static_cast<ALfloat>(kSpeedOfSound / l.flDistanceFactor));
    // The rolloff factor is the listener's, applied to every 3D source.
    for (const auto& [id, path] : m_paths) ApplyPath(id);
}

float Mixer::PathGain(const Path& path) const {
    if (!path.active) return 0.0f;
    const long master = ValueOr(m_performances, path.performance, 0L, &Performance::masterVolume);
    return std::min(kMaxSourceGain, GainOfVolume(master) * GainOfVolume(std::lround(path.volume)));
}

void Mixer::ApplySource(ALuint source, const Path& path) {
    alSourcef(source, AL_MAX_GAIN, kMaxSourceGain);
    alSourcef(source, AL_GAIN, PathGain(path));
    const DS3DBUFFER& b = path.buffer;
    const bool spatial = path.is3D && b.dwMode != tonalink::DS3DMODE_DISABLE;
    if (!spatial) {
        // No 3D processing: the sound sits on the listener, at full volume.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
        alSourcef(source, AL_CONE_INNER_ANGLE, 360.0f);
        alSourcef(source, AL_CONE_OUTER_ANGLE, 360.0f);
        return;
    }
    alSourcei(source, AL_SOURCE_RELATIVE, b.dwMode == tonalink::DS3DMODE_HEADRELATIVE ? AL_TRUE : AL_FALSE);
    SetVector(source, AL_POSITION, b.vPosition);
    SetVector(source, AL_VELOCITY, b.vVelocity);
    SetVector(source, AL_DIRECTION, b.vConeOrientation);
    // Full volume within the minimum distance, then minimum / distance, up to the maximum.
    alSourcef(source, AL_REFERENCE_DISTANCE, b.flMinDistance);
    alSourcef(source, AL_MAX_DISTANCE, b.flMaxDistance);
    alSourcef(source, AL_ROLLOFF_FACTOR, std::max(0.0f, m_listener.flRolloffFactor));
    alSourcef(source, AL_CONE_INNER_ANGLE, static_cast<ALfloat>(b.dwInsideConeAngle));
    alSourcef(source, AL_CONE_OUTER_ANGLE, static_cast<ALfloat>(b.dwOutsideConeAngle));
    alSourcef(source, AL_CONE_OUTER_GAIN, std::min(1.0f, GainOfVolume(b.lConeOutsideVolume)));
}

void Mixer::ApplyPath(int pathId) {
    auto found = m_paths.find(pathId);
    if (found == m_paths.end()) return;
    for (const auto& [id, voice] : m_voices) {
        if (voice.path == pathId && voice.source != 0) ApplySource(voice.source, found->second);
    }
    if (m_streamSource != 0 && m_streamPath == pathId) ApplySource(m_streamSource, found->second);
}

// ---- synthesizer --------------------------------------------------------------------------

void Mixer::StartSynth() {
    // The first synthesizer of the process fills FluidSynth's dither tables from the C
    // library's rand() (some 96,000 draws), the generator the scene seeds for the gulls'
    // placement. Started on the caller's thread, during the sounds' loading, it has drawn them
    // before the soundscape's start-up returns; only the soundfont loads in the background.
    std::call_once(m_startOnce, [this] { m_startedSynth = MidiSynth::Create(m_output->SampleRate()); });
}

bool Mixer::EnsureSynth() {
    std::call_once(m_synthOnce, [this] {
        StartSynth();
        std::unique_ptr<MidiSynth> synth = std::move(m_startedSynth);
        // Without a soundfont only the music is silent: the user learns why, once.
        const std::string problem = synth ? synth->LoadSoundfont(FindSoundfont())
                                          : std::string("the music is silent: the FluidSynth synthesizer did not start");
        if (!problem.empty()) {
            std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, problem.c_str());
            return;
        }
        std::lock_guard lock(m_mutex);
        // Without a device the stream is made when one opens again.
        if (!m_output->IsLost()) MakeStream();
        m_synth = std::move(synth);
    });
    std::lock_guard lock(m_mutex);
    return m_synth != nullptr;
}

void Mixer::PrepareInstrumentsInBackground(const SoundData& midi) {
    StartSynth();
    std::lock_guard lock(m_preparingLock);
    // Only instruments not loaded yet: loading holds the synthesizer, which music may be using.
    std::vector<ProgramUse> programs;
    for (const ProgramUse& use : midi.MidiSummary().programs) {
        const bool loaded = std::any_of(m_preparedPrograms.begin(), m_preparedPrograms.end(), [&](const ProgramUse& p) {
            return p.channel == use.channel && p.program == use.program && p.bank == use.bank;
        });
        if (!loaded) programs.push_back(use);
    }
    if (programs.empty() && m_synthRequested) return;
    m_synthRequested = true;
    m_preparedPrograms.insert(m_preparedPrograms.end(), programs.begin(), programs.end());
    std::shared_future<void> earlier = m_preparing;
    m_preparing = std::async(std::launch::async, [this, earlier, programs = std::move(programs)] {
                      if (earlier.valid()) earlier.wait();
                      if (EnsureSynth()) m_synth->PrepareInstruments(programs);
                  }).share();
}

void Mixer::WaitForInstruments() {
    std::shared_future<void> preparing;
    {
        std::lock_guard lock(m_preparingLock);
        preparing = m_preparing;
    }
    if (preparing.valid()) preparing.wait();
}

void Mixer::SendMidi(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    WaitForInstruments();
    if (!EnsureSynth()) return;
    m_synth->SendShortMessage(status, data1, data2);
}

void Mixer::MakeStream() {
    alGenSources(1, &m_streamSource);
    m_streamBuffers.resize(kStreamBuffers);
    alGenBuffers(kStreamBuffers, m_streamBuffers.data());
    m_streamFree = m_streamBuffers;
}

void Mixer::DropStream() {
    if (m_streamSource != 0) {
        alSourceStop(m_streamSource);
        alSourcei(m_streamSource, AL_BUFFER, 0);
        alDeleteSources(1, &m_streamSource);
        m_streamSource = 0;
    }
    if (!m_streamBuffers.empty()) alDeleteBuffers(static_cast<ALsizei>(m_streamBuffers.size()), m_streamBuffers.data());
    m_streamBuffers.clear();
    m_streamFree.clear();
}

void Mixer::Upload(SoundData& sound) {
    std::lock_guard lock(m_mutex);
    sound.Upload();
}

// ---- voices -------------------------------------------------------------------------------

int Mixer::Play(int pathId, const std::shared_ptr<SoundData>& sound, std::uint32_t repeats, double startSeconds,
                std::uintptr_t key) {
    if (sound->IsMidi()) {
        WaitForInstruments();
        if (!EnsureSynth()) return 0;
    }
    std::lock_guard lock(m_mutex);
    auto path = m_paths.find(pathId);
    if (path == m_paths.end() || !path->second.active) return 0;
    Voice voice;
    voice.path = pathId;
    voice.key = key;
    voice.sound = sound;
    voice.startSeconds = startSeconds;
    voice.started = Clock::now();
    const bool forever = repeats == tonalink::DMUS_SEG_REPEAT_INFINITE;

    if (sound->IsMidi()) {
        const float tempo = ValueOr(m_performances, path->second.performance, 1.0f, &Performance::tempo);
        const int plays = forever ? 0 : static_cast<int>(std::min<std::uint32_t>(repeats, 0x7FFFFFFE) + 1);
        voice.midiPlayer = m_synth->StartPlayer(sound->MidiBytes(), plays, tempo);
        if (voice.midiPlayer == 0) return 0;
        // The stream follows the path of the latest music.
        m_streamPath = pathId;
        if (m_streamSource != 0) ApplySource(m_streamSource, path->second);
    } else {
        voice.plays = forever ? 0 : repeats + 1;  // repeats < 0xFFFFFFFF here
        // Without a device the voice is a record, started where it would be once one opens.
        if (sound->Seconds() <= 0.0) return 0;
        if (!m_output->IsLost() && !StartSource(voice, path->second, startSeconds)) return 0;
    }
    const int id = m_nextId++;
    m_voices.emplace(id, std::move(voice));
    m_wake.notify_all();
    return id;
}

bool Mixer::StartSource(Voice& voice, const Path& path, double seconds) {
    const ALuint buffer = voice.sound->Buffer(path.is3D);
    if (buffer == 0) return false;
    alGetError();
    alGenSources(1, &voice.source);
    if (alGetError() != AL_NO_ERROR) {
        voice.source = 0;
        return false;
    }
    const double length = voice.sound->Seconds();
    double offset = seconds;
    if (voice.plays == 0) {
        // A static buffer loops sample-exactly, without a gap.
        alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(voice.source, AL_LOOPING, AL_TRUE);
        offset = std::fmod(seconds, length);
    } else {
        // A counted repeat queues the same buffer once per play: again without a gap.
        const auto done = static_cast<std::uint32_t>(std::min<double>(std::floor(seconds / length), voice.plays - 1));
        offset = seconds - done * length;
        const std::uint32_t left = voice.plays - done;
        const std::uint32_t now = std::min(left, kQueueAhead);
        for (std::uint32_t i = 0; i < now; ++i) alSourceQueueBuffers(voice.source, 1, &buffer);
        voice.queuedLeft = left - now;
    }
    ApplySource(voice.source, path);
    // A whole frame: between two, the source would be resampled and differ from the sound.
    const auto frames = static_cast<ALint>(std::lround(offset * voice.sound->SampleRate()));
    if (frames > 0) alSourcei(voice.source, AL_SAMPLE_OFFSET, frames);
    alSourcePlay(voice.source);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &voice.source);
        voice.source = 0;
        voice.queuedLeft = 0;
        return false;
    }
    return true;
}

double Mixer::ElapsedSeconds(const Voice& voice, Clock::time_point now) {
    return voice.startSeconds + std::chrono::duration<double>(now - voice.started).count();
}

void Mixer::FinishVoice(std::map<int, Voice>::iterator voice) {
    if (voice->second.source != 0) {
        alSourceStop(voice->second.source);
        alDeleteSources(1, &voice->second.source);
    }
    if (voice->second.midiPlayer != 0) m_synth->StopPlayer(voice->second.midiPlayer);
    m_voices.erase(voice);
}

void Mixer::SilenceMusic() {
    m_synth->SilenceAll();
    ++m_streamGeneration;
    const bool musicLeft = std::any_of(m_voices.begin(), m_voices.end(),
                                       [](const auto& entry) { return entry.second.midiPlayer != 0; });
    if (musicLeft || m_streamSource == 0) return;
    // What the stream still holds was rendered before the stop: drop it, so that the music
    // ends now rather than some 100 ms later.
    alSourceStop(m_streamSource);
    ALint processed = 0;
    alGetSourcei(m_streamSource, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_streamSource, 1, &buffer);
        m_streamFree.push_back(buffer);
    }
}

void Mixer::StopKey(int performance, std::uintptr_t key) {
    std::lock_guard lock(m_mutex);
    bool silencedMusic = false;
    for (auto voice = m_voices.begin(); voice != m_voices.end();) {
        auto next = std::next(voice);
        auto path = m_paths.find(voice->second.path);
        const bool onPerformance = path != m_paths.end() && path->second.performance == performance;
        if (onPerformance && (key == 0 || voice->second.key == key)) {
            silencedMusic = silencedMusic || voice->second.midiPlayer != 0;
            FinishVoice(voice);
        }
        voice = next;
    }
    // A stop is at once: the notes still sounding end with it.
    if (silencedMusic) SilenceMusic();
}

void Mixer::StopVoice(int voiceId) {
    std::lock_guard lock(m_mutex);
    auto voice = m_voices.find(voiceId);
    if (voice == m_voices.end()) return;
    const bool music = voice->second.midiPlayer != 0;
    FinishVoice(voice);
    if (music) SilenceMusic();
}

void Mixer::StopPath(int pathId) {
    std::lock_guard lock(m_mutex);
    bool silencedMusic = false;
    for (auto voice = m_voices.begin(); voice != m_voices.end();) {
        auto next = std::next(voice);
        if (voice->second.path == pathId) {
            silencedMusic = silencedMusic || voice->second.midiPlayer != 0;
            FinishVoice(voice);
        }
        voice = next;
    }
    if (silencedMusic) SilenceMusic();
}

bool Mixer::KeyIsPlaying(int performance, std::uintptr_t key) {
    std::lock_guard lock(m_mutex);
    return std::any_of(m_voices.begin(), m_voices.end(), [&](const auto& entry) {
        auto path = m_paths.find(entry.second.path);
        return entry.second.key == key && path != m_paths.end() && path->second.performance == performance;
    });
}

bool Mixer::VoiceIsPlaying(int voiceId) {
    std::lock_guard lock(m_mutex);
    return m_voices.count(voiceId) != 0;
}

double Mixer::VoicePosition(int voiceId) {
    std::lock_guard lock(m_mutex);
    auto voice = m_voices.find(voiceId);
    if (voice == m_voices.end()) return 0.0;
    const Voice& v = voice->second;
    if (v.source != 0) {
        ALfloat seconds = 0.0f;
        alGetSourcef(v.source, AL_SEC_OFFSET, &seconds);
        return seconds;
    }
    const double elapsed = ElapsedSeconds(v, Clock::now());
    // A sound's voice without a device: where its source would be.
    const double length = v.sound->IsMidi() ? 0.0 : v.sound->Seconds();
    return length > 0.0 ? std::fmod(elapsed, length) : elapsed;
}

// ---- the mixer thread ---------------------------------------------------------------------

void Mixer::Run() {
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        if (!m_output->IsLost() && m_output->DeviceSaysLost()) LoseDevice();
        if (m_output->IsLost()) {
            // Nothing is rendered for a device that is gone; the voices run on by the clock.
            const auto now = Clock::now();
            EndVoicesDueWhileLost(now);
            if (m_output->ReopenDue(now)) {
                TryReopen(lock);
                m_output->ScheduleReopen();
            }
            if (m_output->IsLost()) {
                m_wake.wait_for(lock, kLostPeriod, [this] { return m_quit; });
                continue;
            }
        }
        Tick();
        RefillStream(lock);
        m_wake.wait_for(lock, kTickPeriod, [this] { return m_quit; });
    }
}

void Mixer::LoseDevice() {
    // The device stopped every source: they go, and the voices stay as records.
    m_output->MarkLost();
    for (auto& [id, voice] : m_voices) {
        if (voice.source == 0) continue;
        alSourceStop(voice.source);
        alDeleteSources(1, &voice.source);
        voice.source = 0;
        voice.queuedLeft = 0;
    }
    DropStream();
    m_output->ScheduleReopen();
}

void Mixer::EndVoicesDueWhileLost(Clock::time_point now) {
    // A counted sound that would have ended by now has ended.
    for (auto voice = m_voices.begin(); voice != m_voices.end();) {
        auto next = std::next(voice);
        const Voice& v = voice->second;
        if (!v.sound->IsMidi() && v.plays != 0 && ElapsedSeconds(v, now) >= v.plays * v.sound->Seconds()) {
            FinishVoice(voice);
        }
        voice = next;
    }
}

void Mixer::TryReopen(std::unique_lock<std::mutex>& lock) {
    auto fresh = m_output->OpenAgain(lock);
    if (!fresh || m_quit) return;
    std::unique_ptr<Device> lostDevice = m_output->SwitchTo(std::move(fresh));
    if (!lostDevice) return;
    ApplyListener();
    const auto now = Clock::now();
    if (m_synth) {
        MakeStream();
        // The synthesizer rendered nothing meanwhile: the music goes on where it would be by now.
        m_synth->CatchUp(m_output->LostAt(), now);
    }
    RestartVoices(now);
    auto streamPath = m_paths.find(m_streamPath);
    if (m_streamSource != 0 && streamPath != m_paths.end()) ApplySource(m_streamSource, streamPath->second);
    // The lost device closes, and its buffers with it, without keeping callers waiting.
    lock.unlock();
    lostDevice.reset();
    lock.lock();
}

void Mixer::RestartVoices(Clock::time_point now) {
    for (auto voice = m_voices.begin(); voice != m_voices.end();) {
        auto next = std::next(voice);
        Voice& v = voice->second;
        if (!v.sound->IsMidi()) {
            auto path = m_paths.find(v.path);
            const double elapsed = ElapsedSeconds(v, now);
            const bool ended = v.plays != 0 && elapsed >= v.plays * v.sound->Seconds();
            if (ended || path == m_paths.end() || !StartSource(v, path->second, elapsed)) FinishVoice(voice);
        }
        voice = next;
    }
}

void Mixer::Tick() {
    const auto now = Clock::now();
    // Volume fades, ramped a step per tick.
    for (auto& [id, path] : m_paths) {
        if (path.fadeLength.count() == 0 || path.volume == path.fadeTo) continue;
        const double t = std::chrono::duration<double>(now - path.fadeStart) /
                         std::chrono::duration<double>(path.fadeLength);
        path.volume = t >= 1.0 ? path.fadeTo : static_cast<float>(path.fadeFrom + (path.fadeTo - path.fadeFrom) * t);
        ApplyPath(id);
    }
    // Counted repeats and finished voices.
    for (auto voice = m_voices.begin(); voice != m_voices.end();) {
        auto next = std::next(voice);
        Voice& v = voice->second;
        if (v.source != 0) {
            if (v.queuedLeft > 0) {
                ALint processed = 0;
                alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
                while (processed-- > 0 && v.queuedLeft > 0) {
                    ALuint buffer = 0;
                    alSourceUnqueueBuffers(v.source, 1, &buffer);
                    alSourceQueueBuffers(v.source, 1, &buffer);
                    --v.queuedLeft;
                }
            }
            ALint state = AL_STOPPED;
            alGetSourcei(v.source, AL_SOURCE_STATE, &state);
            // A device that goes away stops every source, after it has marked itself lost:
            // such a voice has not ended, and is kept for the device's return.
            if (state == AL_STOPPED && v.queuedLeft == 0) {
                if (m_output->DeviceSaysLost()) return;
                FinishVoice(voice);
            }
        } else if (v.midiPlayer != 0 && !m_synth->IsPlaying(v.midiPlayer)) {
            FinishVoice(voice);
        }
        voice = next;
    }
}

void Mixer::RefillStream(std::unique_lock<std::mutex>& lock) {
    if (!m_synth || m_streamSource == 0) return;
    const bool music = std::any_of(m_voices.begin(), m_voices.end(),
                                   [](const auto& entry) { return entry.second.midiPlayer != 0; });
    ALint queued = 0;
    ALint processed = 0;
    alGetSourcei(m_streamSource, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(m_streamSource, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_streamSource, 1, &buffer);
        m_streamFree.push_back(buffer);
        --queued;
    }
    // With no music left the stream plays out what it holds (the last notes' release).
    if (!music || m_streamFree.empty()) return;
    std::vector<ALuint> toFill;
    toFill.swap(m_streamFree);
    const int rate = m_output->SampleRate();
    std::vector<std::vector<float>> rendered(toFill.size(), std::vector<float>(kStreamFrames));
    // Rendering takes the synthesizer's own lock only: callers are not kept waiting.
    const std::uint64_t generation = m_streamGeneration;
    lock.unlock();
    for (auto& block : rendered) m_synth->Render(block);
    lock.lock();
    if (generation != m_streamGeneration) {
        // The music was stopped meanwhile: what was rendered before the stop is not played.
        m_streamFree.insert(m_streamFree.end(), toFill.begin(), toFill.end());
        return;
    }
    for (std::size_t i = 0; i < toFill.size(); ++i) {
        alBufferData(toFill[i], AL_FORMAT_MONO_FLOAT32, rendered[i].data(),
                     static_cast<ALsizei>(rendered[i].size() * sizeof(float)), rate);
        alSourceQueueBuffers(m_streamSource, 1, &toFill[i]);
    }
    ALint state = AL_STOPPED;
    alGetSourcei(m_streamSource, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) alSourcePlay(m_streamSource);
}

}  // namespace tonalink_openal
