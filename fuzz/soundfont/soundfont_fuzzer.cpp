// The soundfont screen on arbitrary bytes, from memory and from a file alike. What it lets
// through, the synthesizer's own loader must take without an error, and play each preset's
// first notes from it: were it to refuse one, the synthesizer would hand the file to its next
// loader, which reports in the toolkit's words on standard error. Cut down to a few presets,
// as the music loads it, it passes the screen again.

#include <fluidsynth.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "audio/tonalink_openal/midi_synth.h"
#include "audio/tonalink_openal/soundfont_file.h"

namespace {

fluid_settings_t* g_settings = nullptr;
fluid_synth_t* g_synth = nullptr;
int g_file = -1;  // an anonymous file the input is written to
std::string g_path;
std::string g_errors;

void KeepError(int /*level*/, const char* message, void* /*data*/) { (g_errors += message) += '\n'; }

void Fail(const char* what) {
    std::fprintf(stderr, "%s\n%s", what, g_errors.c_str());
    __builtin_trap();
}

void KeepErrors() {
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) {
        fluid_set_log_function(level, level <= FLUID_ERR ? KeepError : nullptr, nullptr);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    KeepErrors();
    // As the program sets it up: samples loaded when a preset is selected.
    g_settings = new_fluid_settings();
    fluid_settings_setint(g_settings, "synth.dynamic-sample-loading", 1);
    fluid_settings_setint(g_settings, "synth.polyphony", 16);
    g_synth = new_fluid_synth(g_settings);
    g_file = memfd_create("soundfont-fuzz", 0);
    if (g_synth == nullptr || g_file < 0) Fail("no synthesizer or no anonymous file");
    g_path = "/proc/self/fd/" + std::to_string(g_file);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const bool screened = tonalink_openal::IsWellFormedSoundfont(std::span(data, size));
    if (ftruncate(g_file, 0) != 0 || pwrite(g_file, data, size, 0) != static_cast<ssize_t>(size)) Fail("write");
    if (tonalink_openal::IsWellFormedSoundfontFile(g_path) != screened) Fail("the file and memory screens differ");
    if (!screened) return 0;
    // The view cut down to a piece's presets passes the screen too.
    const tonalink_openal::PresetId reach[] = {{0, 0}, {0, 1}, {128, 0}};
    const auto cut = tonalink_openal::ReduceSoundfont(g_path, reach);
    if (!cut) Fail("a screened soundfont could not be cut down");
    std::vector<std::uint8_t> view(data, data + cut->fileBytes);
    std::memcpy(view.data() + 4, &cut->formSize, 4);
    view.insert(view.end(), cut->presetList.begin(), cut->presetList.end());
    if (!tonalink_openal::IsWellFormedSoundfont(view)) Fail("the cut-down view does not pass the screen");
    g_errors.clear();
    const int id = fluid_synth_sfload(g_synth, g_path.c_str(), 0);
    if (id == FLUID_FAILED || !g_errors.empty()) Fail("a screened soundfont was refused by the loader");
    fluid_sfont_t* font = fluid_synth_get_sfont_by_id(g_synth, id);
    fluid_sfont_iteration_start(font);
    float left[64];
    float right[64];
    for (int presets = 0; presets < 8; ++presets) {
        fluid_preset_t* preset = fluid_sfont_iteration_next(font);
        if (preset == nullptr) break;
        fluid_synth_program_select(g_synth, 0, id, fluid_preset_get_banknum(preset), fluid_preset_get_num(preset));
        fluid_synth_noteon(g_synth, 0, 60, 100);
        fluid_synth_write_float(g_synth, 64, left, 0, 1, right, 0, 1);
        fluid_synth_noteoff(g_synth, 0, 60);
    }
    fluid_synth_system_reset(g_synth);
    fluid_synth_write_float(g_synth, 64, left, 0, 1, right, 0, 1);
    fluid_synth_sfunload(g_synth, id, 1);
    // Loading a sample that the screen let through may fail only for want of memory.
    if (g_errors.find("Unable to load sample") != std::string::npos) Fail("a screened sample did not load");

    // As the music loads it: cut down to a piece's presets, through the backend's own loader.
    auto music = tonalink_openal::MidiSynth::Create(44100);
    tonalink_openal::SoundfontSearch search;
    search.tried = {g_path};
    search.found = g_path;
    const tonalink_openal::ProgramUse piece[] = {{0, 0, 0}, {9, 0, 0}};
    if (!music || !music->LoadSoundfont(search, piece).empty()) Fail("the cut-down soundfont did not load");
    music->PrepareInstruments(piece);
    music->SendShortMessage(0x90, 60, 100);
    music->SendShortMessage(0x99, 38, 100);
    std::vector<float> block(256);
    music->Render(block);
    KeepErrors();  // the synthesizer's start took the log over
    return 0;
}
