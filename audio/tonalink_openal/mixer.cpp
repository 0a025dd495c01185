/*
 * Keeps the state of performances, paths and the 3D listener, and turns it into OpenAL source and
 * listener settings. A setter changes the stored record under m_mutex, then calls ApplyPath or
 * ApplyListener, which work out the settings again from the whole record and push them to the
 * sources playing on that path. These Apply helpers and PathGain take no lock themselves, so the
 * public methods call them with m_mutex held. Music goes through m_stream, which is built on the
 * same mutex and output. Calls that name an unknown performance or path change nothing, and
 * getters return a fallback value.
 */
#include "audio/tonalink_openal/mixer.h"

#include "audio/tonalink_openal/midi_synth.h"
#include "audio/tonalink_openal/volume.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <utility>

namespace tonalink_openal {
namespace {

using tonalink::DS3DBUFFER;
using tonalink::DS3DLISTENER;

// ApplyListener divides this by the distance factor: with 0.3048 metres per unit, OpenAL gets
// 343.3 / 0.3048, about 1126 units per second. A factor of zero or less leaves the speed as it
// was.
constexpr double kSpeedOfSound = 343.3;  // metres per second
// Linux allows a thread name 15 characters and its terminator; this one has 14. A longer one would
// be refused, and the result of the call is not checked.
constexpr const char* kThreadName = "pc-audio-mixer";
// The longest a quitting program waits for its last sounds to ramp down.
constexpr auto kLongestFadeWait = std::chrono::milliseconds(500);

// The music engine's frame is left-handed, OpenAL's right-handed: mirror z at the boundary.
void SetVector(ALuint source, ALenum parameter, const tonalink::D3DVECTOR& v) {
    alSource3f(source, parameter, v.x, v.y, -v.z);
}

}  // namespace

// Returns null when no output opens. The listener is set before the thread starts, so nothing else
// can touch the state yet and no lock is needed.
std::shared_ptr<Mixer> Mixer::Create() {
    auto output = DeviceWatch::Open();
    if (!output) return nullptr;
    std::shared_ptr<Mixer> mixer(new Mixer(std::move(output)));
    mixer->ApplyListener();
    mixer->StartThread();
    return mixer;
}

// Members are initialised in the order of their declaration, so m_mutex and m_output must be
// declared before m_stream, and output must not be null.
Mixer::Mixer(std::unique_ptr<DeviceWatch> output) : m_output(std::move(output)), m_stream(m_mutex, *m_output) {}

void Mixer::StartThread() {
    try {
        // The thread holds a bare this, so the destructor has to join it before any member goes
        // away.
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error& e) {
        // The system's own words ("Resource temporarily unavailable") do not say what failed.
        throw std::system_error(e.code(), "the sound mixer's thread could not be started");
    }
    // Named so that its share of the processor can be told apart from OpenAL Soft's own.
    pthread_setname_np(m_thread.native_handle(), kThreadName);
}

// The order matters: background instrument work ends, fades run out while the mixer thread still
// runs, the thread is joined, and only then are the sources deleted and the stream closed.
Mixer::~Mixer() {
    m_stream.WaitForInstruments();
    {
        std::unique_lock lock(m_mutex);
        // The sounds stopped last ramp down to the end, and what the output holds of them
        // reaches the speaker, before the output closes: a program that quits does not click.
        m_wake.wait_for(lock, kLongestFadeWait, [this] { return !Fading() || m_output->IsLost(); });
        // A default m_lastFadeEnd means that no fade has ended, so there is nothing to wait for.
        // Otherwise only the remainder is waited: were kOutputHolds 50 ms and the fade over for 30
        // ms, that is 20 ms.
        const auto heard = m_lastFadeEnd + kOutputHolds;
        if (!m_output->IsLost() && m_lastFadeEnd != Clock::time_point() && Clock::now() < heard) {
            m_wake.wait_until(lock, heard, [this] { return m_output->IsLost(); });
        }
        // Set under the mutex, so that a thread which tests it under that mutex before sleeping
        // cannot miss the notification.
        m_quit = true;
    }
    m_wake.notify_all();
    // Not joinable when StartThread threw. After the join the mixer thread no longer uses
    // m_voices, so the loop below needs no lock.
    if (m_thread.joinable()) m_thread.join();
    for (auto& [id, voice] : m_voices) {
        if (voice.source != 0) {
            alSourceStop(voice.source);
            alDeleteSources(1, &voice.source);
        }
    }
    m_voices.clear();
    m_stream.Close();
}

bool Mixer::DeviceLost() {
    std::lock_guard lock(m_mutex);
    return m_output->IsLost() || m_output->DeviceSaysLost();
}

// ---- performances -------------------------------------------------------------------------

int Mixer::AddPerformance() {
    std::lock_guard lock(m_mutex);
    // Performances and paths draw from one counter, so an id never stands for both.
    const int id = m_nextId++;
    m_performances[id].started = Clock::now();
    return id;
}

// Stops the sounds first, while the entry still exists and before the lock is taken. Only the
// performance's own entry is erased here; for a path that still names it, PathGain takes a master
// volume of 0.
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
    // The synthesizer takes one factor without a performance, so the latest call counts. Without a
    // synthesizer the factor is only stored.
    if (MidiSynth* synth = m_stream.Synth()) synth->SetTempoFactor(factor);
}

float Mixer::MasterTempo(int performance) {
    std::lock_guard lock(m_mutex);
    return ValueOr(m_performances, performance, 1.0f, &Performance::tempo);
}

tonalink::REFERENCE_TIME Mixer::Now(int performance) {
    std::lock_guard lock(m_mutex);
    return ValueOr(m_performances, performance, tonalink::REFERENCE_TIME{0}, [](const Performance& found) {
        const auto elapsed = Clock::now() - found.started;
        // REFERENCE_TIME counts units of 100 ns: 1.5 s after AddPerformance this gives 15,000,000.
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
    m_stream.ForgetPath(pathId);
}

void Mixer::SetPathActive(int pathId, bool active) {
    std::lock_guard lock(m_mutex);
    auto found = m_paths.find(pathId);
    if (found == m_paths.end()) return;
    // An inactive path gets gain 0 from PathGain; this call does not stop its sources.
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
    // Taken before path.volume can change. Going from -1000 to -3000 (if within the limits) over
    // 2000 ms, volume is still -1000 when this returns; with 0 ms it is -3000 at once.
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
    // Holds the id and a copy of change, because a deferred call runs after the caller's reference
    // may have ended. The path is looked up again at that time, and one removed meanwhile is
    // skipped.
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
    // The changes run in the order they were queued, with m_mutex held, so of two that set the
    // same field the later one wins. A moved-from vector has no specified content, hence the
    // clear.
    auto pending = std::move(m_deferred);
    m_deferred.clear();
    for (auto& apply : pending) apply();
}

void Mixer::ApplyListener() {
    const DS3DLISTENER& l = m_listener;
    alListener3f(AL_POSITION, l.vPosition.x, l.vPosition.y, -l.vPosition.z);
    alListener3f(AL_VELOCITY, l.vVelocity.x, l.vVelocity.y, -l.vVelocity.z);
    // OpenAL expects the front vector first, then the up vector.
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
    // The path volume is a float so that it can take fractional values; it is rounded for
    // GainOfVolume, -1234.6 becoming -1235. The cap applies to the product of both gains.
    return std::min(kMaxSourceGain, GainOfVolume(master) * GainOfVolume(std::lround(path.volume)));
}

void Mixer::ApplySource(ALuint source, const Path& path) {
    // OpenAL's default maximum is 1, which would cut off a larger gain.
    alSourcef(source, AL_MAX_GAIN, kMaxSourceGain);
    alSourcef(source, AL_GAIN, PathGain(path));
    const DS3DBUFFER& b = path.buffer;
    const bool spatial = path.is3D && b.dwMode != tonalink::DS3DMODE_DISABLE;
    if (!spatial) {
        // No 3D processing: the sound sits on the listener, at full volume.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        // The same source may have been set up as spatial before a change of dwMode, so position,
        // velocity, rolloff and cone are all reset. With both cone angles at 360 a direction left
        // over has no effect.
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
    // OpenAL keeps rolloff per source and refuses negative values. Under its default distance
    // model, a factor of 2 with minimum distance 2 gives 2 / (2 + 2 * 6), about 0.14, at distance
    // 8.
    alSourcef(source, AL_ROLLOFF_FACTOR, std::max(0.0f, m_listener.flRolloffFactor));
    alSourcef(source, AL_CONE_INNER_ANGLE, static_cast<ALfloat>(b.dwInsideConeAngle));
    alSourcef(source, AL_CONE_OUTER_ANGLE, static_cast<ALfloat>(b.dwOutsideConeAngle));
    // OpenAL accepts only 0 to 1 here.
    alSourcef(source, AL_CONE_OUTER_GAIN, std::min(1.0f, GainOfVolume(b.lConeOutsideVolume)));
}

void Mixer::ApplyPath(int pathId) {
    auto found = m_paths.find(pathId);
    if (found == m_paths.end()) return;
    for (const auto& [id, voice] : m_voices) {
        if (voice.path == pathId && voice.source != 0) ApplySource(voice.source, found->second);
    }
    // A fading stream is left out, since ApplySource would overwrite AL_GAIN during the ramp.
    if (m_stream.Source() != 0 && m_stream.Path() == pathId && !m_stream.Fading()) {
        ApplySource(m_stream.Source(), found->second);
    }
}

// ---- synthesizer --------------------------------------------------------------------------

bool Mixer::EnsureSynth() { return m_stream.Ensure(); }

void Mixer::PrepareInstrumentsInBackground(const SoundData& midi) { m_stream.PrepareInstrumentsInBackground(midi); }

// Takes no lock here, unlike most methods above; the stream received m_mutex in the constructor.
void Mixer::SendMidi(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    m_stream.SendMidi(status, data1, data2);
}

void Mixer::Upload(SoundData& sound) {
    // Keeps the upload from overlapping other work done under m_mutex, which also means that such
    // work waits until it ends.
    std::lock_guard lock(m_mutex);
    sound.Upload();
}

}  // namespace tonalink_openal
