// The mixer's voices, and its thread: what it does for them each tick, when the device goes
// and when it comes back.

#include "audio/tonalink_openal/mixer.h"

#include "audio/tonalink_openal/fade_out.h"
#include "audio/tonalink_openal/midi_synth.h"

#include <algorithm>
#include <cmath>

namespace tonalink_openal {
namespace {

// The mixer thread's period: well inside one stream buffer and one 28 ms frame.
constexpr auto kTickPeriod = std::chrono::milliseconds(5);
// Without a device there is nothing to feed: the thread only looks in now and then, and
// tries the device again when it is due (see device_watch.h).
constexpr auto kLostPeriod = std::chrono::milliseconds(100);
// Plays of a counted repeat queued ahead of time; the rest follow as they finish.
constexpr std::uint32_t kQueueAhead = 4;

}  // namespace

// ---- voices -------------------------------------------------------------------------------

int Mixer::Play(int pathId, const std::shared_ptr<SoundData>& sound, std::uint32_t repeats, double startSeconds,
                std::uintptr_t key) {
    if (sound->IsMidi()) {
        m_stream.WaitForInstruments();
        if (!m_stream.Ensure()) return 0;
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
        // Music that was stopped a moment ago goes at once, before the new music begins.
        m_stream.EndFade();
        const float tempo = ValueOr(m_performances, path->second.performance, 1.0f, &Performance::tempo);
        const int plays = forever ? 0 : static_cast<int>(std::min<std::uint32_t>(repeats, 0x7FFFFFFE) + 1);
        voice.midiPlayer = m_stream.Synth()->StartPlayer(sound->MidiBytes(), plays, tempo);
        if (voice.midiPlayer == 0) return 0;
        // The stream follows the path of the latest music.
        m_stream.FollowPath(pathId);
        if (m_stream.Source() != 0) ApplySource(m_stream.Source(), path->second);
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
        ALint state = AL_STOPPED;
        alGetSourcei(voice->second.source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING && !m_output->DeviceSaysLost()) {
            // Stopped while it sounds: it goes once ramped down, its voice at once.
            Fade fade;
            fade.source = voice->second.source;
            alGetSourcef(fade.source, AL_GAIN, &fade.gain);
            fade.started = Clock::now();
            m_fades.push_back(fade);
            m_wake.notify_all();
        } else {
            alSourceStop(voice->second.source);
            alDeleteSources(1, &voice->second.source);
        }
    }
    if (voice->second.midiPlayer != 0) m_stream.Synth()->StopPlayer(voice->second.midiPlayer);
    m_voices.erase(voice);
}

void Mixer::RampFades(Clock::time_point now) {
    const std::chrono::duration<double> update(m_output->UpdateSeconds());
    const bool wasFading = Fading();
    for (auto fade = m_fades.begin(); fade != m_fades.end();) {
        const float factor = FadeFactor(now - fade->started, update);
        if (factor >= 0.0f) {
            alSourcef(fade->source, AL_GAIN, fade->gain * factor);
            ++fade;
            continue;
        }
        alSourceStop(fade->source);
        alDeleteSources(1, &fade->source);
        fade = m_fades.erase(fade);
    }
    m_stream.Fade(now, update);
    if (wasFading && !Fading()) {
        m_lastFadeEnd = now;
        m_wake.notify_all();  // for a destructor waiting on the fades
    }
}

void Mixer::DropFades() {
    for (Fade& fade : m_fades) {
        alSourceStop(fade.source);
        alDeleteSources(1, &fade.source);
    }
    m_fades.clear();
}

bool Mixer::MusicPlaying() const {
    return std::any_of(m_voices.begin(), m_voices.end(),
                       [](const auto& entry) { return entry.second.midiPlayer != 0; });
}

void Mixer::SilenceMusic() { m_stream.Silence(MusicPlaying()); }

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
                m_output->ScheduleReopen(now);
            }
            if (m_output->IsLost()) {
                const auto until = std::min(m_output->NextReopen(), Clock::now() + kLostPeriod);
                m_wake.wait_until(lock, until, [this] { return m_quit; });
                continue;
            }
        }
        Tick();
        if (m_stream.Streaming()) m_stream.Refill(lock, MusicPlaying());
        if (!Busy()) {
            Rest(lock);
            continue;
        }
        m_quietSince = Clock::time_point();
        // The sound is under way, the music's first buffers queued: the output may ask for it.
        if (m_resting) {
            m_output->Rest(false);
            m_resting = false;
        }
        m_wake.wait_for(lock, kTickPeriod, [this] { return m_quit; });
    }
}

void Mixer::Rest(std::unique_lock<std::mutex>& lock) {
    const auto now = Clock::now();
    if (m_quietSince == Clock::time_point()) m_quietSince = now;
    const auto playedOut = m_quietSince + kOutputHolds;
    if (now < playedOut) {
        m_wake.wait_until(lock, playedOut, [this] { return m_quit || Busy(); });
        return;
    }
    if (!m_resting) {
        m_output->Rest(true);
        m_resting = true;
    }
    // No tick is due until something plays, or the output says it is gone.
    m_wake.wait(lock, [this] { return m_quit || Busy() || m_output->DeviceSaysLost(); });
}

void Mixer::LoseDevice() {
    // The device stopped every source: they go, and the voices stay as records.
    m_output->MarkLost();
    DropFades();
    for (auto& [id, voice] : m_voices) {
        if (voice.source == 0) continue;
        alSourceStop(voice.source);
        alDeleteSources(1, &voice.source);
        voice.source = 0;
        voice.queuedLeft = 0;
    }
    m_stream.Drop();
    m_output->ScheduleReopen(Clock::now());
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
    m_stream.Resume(m_output->LostAt(), now);
    RestartVoices(now);
    auto streamPath = m_paths.find(m_stream.Path());
    if (m_stream.Source() != 0 && streamPath != m_paths.end()) ApplySource(m_stream.Source(), streamPath->second);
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
    RampFades(now);
    // Volume fades, ramped a step per tick.
    for (auto& [id, path] : m_paths) {
        if (path.fadeLength.count() == 0 || path.volume == path.fadeTo) continue;
        const double t =
            std::chrono::duration<double>(now - path.fadeStart) / std::chrono::duration<double>(path.fadeLength);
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
        } else if (v.midiPlayer != 0 && !m_stream.Synth()->IsPlaying(v.midiPlayer)) {
            FinishVoice(voice);
        }
        voice = next;
    }
}

}  // namespace tonalink_openal
