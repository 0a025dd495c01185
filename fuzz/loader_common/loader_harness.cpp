/*
 * Drives the audio backend with one untrusted memory image at a time and aborts with the broken
 * condition's text when a result contradicts what acceptance implies. Initialize must run first,
 * since LoadOne calls through g_loader unguarded. LoadOne then branches on the kind of sound:
 * waves go to OpenAL buffers, MIDI goes to the synthesizer. The loader and the synthesizer are
 * shared by successive inputs, so each run has to leave them quiet and release its segment.
 */
#include "fuzz/loader_common/loader_harness.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "audio/tonalink/riff_wave.h"
#include "audio/tonalink/tonalink.h"
#include "audio/tonalink_openal/install.h"
#include "audio/tonalink_openal/midi_synth.h"
#include "audio/tonalink_openal/segment_object.h"

namespace fuzz_loader {
namespace {

using namespace tonalink;

IDirectMusicLoader8* g_loader = nullptr;
// Stays null when FUZZ_NO_SYNTH is set, even to an empty value; MIDI input then gets only the
// summary checks.
std::unique_ptr<tonalink_openal::MidiSynth> g_synth;

// A broken promise names itself before the fuzzer records the input.
#define Check(promise)                                              \
    do {                                                            \
        if (!(promise)) {                                           \
            std::fprintf(stderr, "broken promise: %s\n", #promise); \
            std::abort();                                           \
        }                                                           \
    } while (0)

// Makes the decoded sound into OpenAL buffers as a playing sound would, mono and as decoded.
void UseWave(tonalink_openal::SoundData& sound) {
    Check(sound.Seconds() > 0.0);
    (void)sound.Buffer(true);
    (void)sound.Buffer(false);
    sound.Upload();
}

// Plays the first moments of an accepted MIDI file through the synthesizer.
void UseMidi(tonalink_openal::SoundData& sound) {
    const tonalink_openal::MidiFileSummary& summary = sound.MidiSummary();
    Check(summary.format >= 0 && summary.format <= 2 && summary.tracks >= 1 && summary.division > 0);
    for (const auto& use : summary.programs)
        Check(use.channel >= 0 && use.channel < 16 && use.program >= 0 && use.program < 128 && use.bank >= 0 &&
              use.bank < 128);
    if (!g_synth) return;
    g_synth->PrepareInstruments(summary.programs);
    const int player = g_synth->StartPlayer(sound.MidiBytes(), 1, 1.0);
    std::vector<float> block(512);
    for (int i = 0; i < 4; ++i) g_synth->Render(block);
    // A player number of 0 means there is nothing to stop.
    if (player != 0) g_synth->StopPlayer(player);
    // The next input uses the same synthesizer, so notes still sounding here would carry over into
    // its run.
    g_synth->SilenceAll();
}

}  // namespace

void Initialize() {
    // No sound card: OpenAL Soft's null backend gives buffers a real home.
    setenv("ALSOFT_DRIVERS", "null", 1);
    // If the device or the context can't be made, setup carries on with no current context.
    if (ALCdevice* device = alcOpenDevice(nullptr)) {
        if (ALCcontext* context = alcCreateContext(device, nullptr)) alcMakeContextCurrent(context);
    }
    // Must come before GetPlatform, which hands out the platform installed here.
    tonalink_openal::InstallPlatform();
    IPlatform* platform = GetPlatform();
    platform->CoInitialize(nullptr);
    void* loader = nullptr;
    Check(SUCCEEDED(platform->CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_INPROC_SERVER,
                                               IID_IDirectMusicLoader8, &loader)));
    g_loader = static_cast<IDirectMusicLoader8*>(loader);
    if (std::getenv("FUZZ_NO_SYNTH") == nullptr) g_synth = tonalink_openal::MidiSynth::Create(44100);
}

void LoadOne(const std::uint8_t* data, std::size_t size) {
    // The library's own wave reader (the instrument samples' path) takes the same images.
    CWaveSample sample;
    // A refusal is a normal outcome; only an accepted sample is checked, and it can't hold more
    // data than its image.
    if (detail::ParseRiffWave({data, size}, sample) == detail::WaveParse::Ok) Check(sample.m_data.size() <= size);

    DMUS_OBJECTDESC description;
    description.dwSize = kObjectDescSize;
    // Tells the loader which description fields are filled in: the class and the memory range.
    description.dwValidData = DMUS_OBJ_CLASS | DMUS_OBJ_MEMORY;
    description.guidClass = CLSID_DirectMusicSegment;
    description.llMemLength = static_cast<LONGLONG>(size);
    description.pbMemData = data;
    void* out = nullptr;
    const HRESULT loaded = g_loader->GetObject(&description, IID_IDirectMusicSegment8, &out);
    if (FAILED(loaded)) {
        Check(out == nullptr);
        return;
    }
    Check(out != nullptr);
    auto* segment = static_cast<IDirectMusicSegment8*>(out);
    // An unchecked downcast, which relies on the installed backend creating every segment as a
    // SegmentObject.
    auto* object = static_cast<tonalink_openal::SegmentObject*>(segment);
    // Borrowed from the segment, so Release has to stay last.
    tonalink_openal::SoundData& sound = *object->Sound();
    if (sound.IsMidi()) {
        Check(SUCCEEDED(segment->SetParam(GUID_StandardMIDIFile, 0xFFFFFFFF, 0, 0, nullptr)));
        UseMidi(sound);
    } else {
        UseWave(sound);
    }
    // Starting at -1 makes a GetLength that succeeds without writing a length fail the check
    // below.
    MUSIC_TIME length = -1;
    Check(SUCCEEDED(segment->GetLength(&length)) && length >= 0);
    segment->Release();
}

}  // namespace fuzz_loader
