#include "audio/tonalink_openal/midi_synth.h"

#include <fluidsynth.h>

#include "audio/tonalink_openal/soundfont_file.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

namespace tonalink_openal {
namespace {
constexpr double kSynthGain = 1.0;  // linear
constexpr int kVoices = 64;
constexpr const char* kSoundfontVariable = "PALMCREST_SOUNDFONT";

// FluidSynth's errors on this thread since the last load began: they say why a soundfont did
// not load (each of its loaders adds its own).
thread_local std::string t_errors;

void KeepError(int /*level*/, const char* message, void* /*data*/) {
    if (message != nullptr && t_errors.size() < 4096) (t_errors += message) += '\n';
}

// The soundfonts the synthesizer reads cut down to a piece's presets, by the name it is given
// for each. Its loader opens them again whenever it loads samples, so they stay here while a
// synthesizer may read them; it opens any other name as a plain file.
struct CutFile {
    std::string path;  // the real file
    ReducedSoundfont view;
};
std::mutex g_cutLock;
std::map<std::string, std::shared_ptr<const CutFile>> g_cutFiles;
int g_cutNames = 0;

struct OpenFile {
    std::FILE* file = nullptr;
    std::shared_ptr<const CutFile> cut;  // null for a plain file
    std::uint64_t kept = 0;              // bytes of the file itself
    std::uint64_t size = 0;              // as the synthesizer sees it
    std::uint64_t at = 0;
    std::uint64_t fileAt = 0;  // where the file's own position is
};

void* OpenSoundfont(const char* name) {
    auto open = std::make_unique<OpenFile>();
    {
        std::lock_guard lock(g_cutLock);
        if (auto found = g_cutFiles.find(name); found != g_cutFiles.end()) open->cut = found->second;
    }
    open->file = std::fopen(open->cut ? open->cut->path.c_str() : name, "rb");
    if (open->file == nullptr) return nullptr;
    if (open->cut) {
        open->kept = open->cut->view.fileBytes;
        open->size = open->kept + open->cut->view.presetList.size();
    } else if (std::fseek(open->file, 0, SEEK_END) == 0 && std::ftell(open->file) > 0) {
        open->kept = open->size = static_cast<std::uint64_t>(std::ftell(open->file));
        open->fileAt = open->size;
    }
    return open.release();
}

int ReadSoundfont(void* buffer, fluid_long_long_t count, void* handle) {
    auto& open = *static_cast<OpenFile*>(handle);
    if (count < 0 || static_cast<std::uint64_t>(count) > open.size - open.at) return FLUID_FAILED;
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::uint64_t left = static_cast<std::uint64_t>(count);
    if (open.at < open.kept) {
        const std::uint64_t from = open.at;
        const std::uint64_t n = std::min(left, open.kept - open.at);
        if (open.fileAt != open.at && std::fseek(open.file, static_cast<long>(open.at), SEEK_SET) != 0) {
            return FLUID_FAILED;
        }
        if (std::fread(out, 1, n, open.file) != n) return FLUID_FAILED;
        open.fileAt = open.at + n;
        // The form's size is the cut-down file's.
        if (open.cut) {
            for (std::uint64_t b = std::max<std::uint64_t>(from, 4); b < std::min<std::uint64_t>(from + n, 8); ++b) {
                out[b - from] = static_cast<std::uint8_t>(open.cut->view.formSize >> (8 * (b - 4)));
            }
        }
        out += n;
        left -= n;
        open.at += n;
    }
    if (left > 0) {
        std::memcpy(out, open.cut->view.presetList.data() + (open.at - open.kept), left);
        open.at += left;
    }
    return FLUID_OK;
}

int SeekSoundfont(void* handle, fluid_long_long_t offset, int origin) {
    auto& open = *static_cast<OpenFile*>(handle);
    const auto base = origin == SEEK_CUR   ? static_cast<fluid_long_long_t>(open.at)
                      : origin == SEEK_END ? static_cast<fluid_long_long_t>(open.size)
                                           : 0;
    if (base + offset < 0 || static_cast<std::uint64_t>(base + offset) > open.size) return FLUID_FAILED;
    open.at = static_cast<std::uint64_t>(base + offset);
    return FLUID_OK;
}

fluid_long_long_t TellSoundfont(void* handle) {
    return static_cast<fluid_long_long_t>(static_cast<OpenFile*>(handle)->at);
}

int CloseSoundfont(void* handle) {
    std::unique_ptr<OpenFile> open(static_cast<OpenFile*>(handle));
    std::fclose(open->file);
    return FLUID_OK;
}

// The presets a program change to `use` may end at: the one named and the synthesizer's
// substitutes for it when the soundfont lacks it (bank 0 for an instrument, then its first
// preset; the percussion bank's first kit).
// Each plays the notes of the program's channel.
void AddReach(const ProgramUse& use, std::vector<PresetId>* reach) {
    const auto program = static_cast<std::uint16_t>(use.program);
    const auto preset = [&](std::uint16_t bank, std::uint16_t number) {
        return PresetId{bank, number, false, use.notes};
    };
    if (use.channel == 9) {
        reach->insert(reach->end(), {preset(128, program), preset(128, 0)});
    } else {
        reach->insert(reach->end(),
                      {preset(static_cast<std::uint16_t>(use.bank), program), preset(0, program), preset(0, 0)});
    }
}
}  // namespace

struct MidiSynth::FluidState {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    int soundfont = -1;
    std::string path;             // of the soundfont loaded
    std::string cutName;          // the cut-down view loaded, if one was
    std::vector<PresetId> reach;  // the presets in it

    ~FluidState() {
        if (synth != nullptr) delete_fluid_synth(synth);
        if (settings != nullptr) delete_fluid_settings(settings);
        std::lock_guard lock(g_cutLock);
        if (!cutName.empty()) g_cutFiles.erase(cutName);
    }

    // The whole soundfont over the cut-down one, for a preset outside it; false when it does
    // not load.
    bool LoadWhole() {
        if (cutName.empty()) return true;
        const int whole = fluid_synth_sfload(synth, path.c_str(), 0);
        if (whole == FLUID_FAILED) return false;
        soundfont = whole;
        cutName.clear();
        return true;
    }
    // The preset is in the cut-down soundfont with every zone these notes may sound through.
    [[nodiscard]] bool Reaches(int bank, int program, std::span<const std::uint16_t> notes) const {
        if (cutName.empty()) return true;
        std::vector<std::uint16_t> covered;
        for (const PresetId& id : reach) {
            if (id.bank != bank || id.number != program) continue;
            if (id.anyNote) return true;
            covered.insert(covered.end(), id.notes.begin(), id.notes.end());
        }
        std::sort(covered.begin(), covered.end());
        return std::all_of(notes.begin(), notes.end(), [&](std::uint16_t note) {
            return std::binary_search(covered.begin(), covered.end(), note);
        });
    }
};

struct MidiSynth::Player {
    int handle = 0;
    fluid_player_t* player = nullptr;
    int division = 0;  // ticks per quarter note; 0 for a file timed in SMPTE frames
    bool forever = false;
    std::chrono::steady_clock::time_point started;
    ~Player() {
        if (player != nullptr) {
            fluid_player_stop(player);
            delete_fluid_player(player);
        }
    }
};

SoundfontSearch FindSoundfont(const char* named, std::span<const char* const> installed) {
    SoundfontSearch search;
    if (named != nullptr && named[0] != '\0') {
        search.named = true;
        search.tried.emplace_back(named);
    } else {
        search.tried.assign(installed.begin(), installed.end());
    }
    for (const std::string& path : search.tried) {
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error)) {
            search.found = path;
            break;
        }
    }
    return search;
}

SoundfontSearch FindSoundfont() {
    // The alternatives link first; the package's own file when the link is absent.
    static constexpr const char* kInstalled[] = {
        "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
        "/usr/share/soundfonts/default.sf2", "/usr/share/soundfonts/FluidR3_GM.sf2"};
    return FindSoundfont(std::getenv(kSoundfontVariable), kInstalled);
}

std::string NoSoundfontMessage(const SoundfontSearch& search) {
    std::string paths;
    for (const std::string& path : search.tried) paths += (paths.empty() ? "" : ", ") + path;
    if (search.named) {
        return std::string("the music is silent: ") + kSoundfontVariable + " names " + paths +
               ", which is not a file; name a General MIDI soundfont (.sf2) there, or unset it to use the "
               "installed one (Debian package fluid-soundfont-gm)";
    }
    return "the music is silent: no General MIDI soundfont at " + paths +
           "; install one with \"apt install fluid-soundfont-gm\", or name a soundfont file in " + kSoundfontVariable;
}

std::string NoMemoryForSoundfontMessage(const SoundfontSearch& search) {
    return "the music is silent: there was not enough memory to load the soundfont " + search.found;
}

std::string BadSoundfontMessage(const SoundfontSearch& search) {
    std::string text = "the music is silent: " + search.found + " is not a soundfont the synthesizer can load";
    if (search.named) return text + "; name a General MIDI soundfont (.sf2) in " + kSoundfontVariable;
    return text +
           "; reinstall it (\"apt install --reinstall fluid-soundfont-gm\"), or name another soundfont file in " +
           kSoundfontVariable;
}

std::unique_ptr<MidiSynth> MidiSynth::Create(int sampleRate) {
    // FluidSynth reports through its own logger; it would write to standard error. Its errors
    // are kept to say why a soundfont did not load.
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) {
        fluid_set_log_function(level, level <= FLUID_ERR ? KeepError : nullptr, nullptr);
    }
    std::unique_ptr<MidiSynth> synth(new MidiSynth());
    synth->m_fluid = std::make_unique<FluidState>();
    FluidState& fluid = *synth->m_fluid;
    fluid.settings = new_fluid_settings();
    if (fluid.settings == nullptr) return nullptr;
    fluid_settings_setnum(fluid.settings, "synth.sample-rate", sampleRate);
    // The General MIDI soundfont is large (148 MB): load an instrument's samples only
    // when a channel selects it.
    fluid_settings_setint(fluid.settings, "synth.dynamic-sample-loading", 1);
    fluid_settings_setint(fluid.settings, "synth.cpu-cores", 1);
    // FluidSynth's own default (0.2) leaves a General MIDI piece some 25 dB under the sound
    // effects; at 1.0 the music sits at their level before its path's volume.
    fluid_settings_setnum(fluid.settings, "synth.gain", kSynthGain);
    fluid_settings_setstr(fluid.settings, "player.timing-source", "sample");
    // 64 voices, as the music engine's synthesizer has; each costs memory up front.
    fluid_settings_setint(fluid.settings, "synth.polyphony", kVoices);
    // A reset would select the piano on every channel and load its samples (some 15 MB):
    // only the instruments the files ask for are selected, by PrepareInstruments.
    fluid_settings_setint(fluid.settings, "player.reset-synth", 0);
    fluid.synth = new_fluid_synth(fluid.settings);
    if (fluid.synth == nullptr) return nullptr;
    // A loader of our own, tried first: it reads soundfonts cut down to a piece's presets.
    if (fluid_sfloader_t* loader = new_fluid_defsfloader(fluid.settings)) {
        fluid_sfloader_set_callbacks(loader, OpenSoundfont, ReadSoundfont, SeekSoundfont, TellSoundfont,
                                     CloseSoundfont);
        fluid_synth_add_sfloader(fluid.synth, loader);
    }
    return synth;
}

std::string ScreenSoundfont(const SoundfontSearch& search) {
    if (search.found.empty()) return NoSoundfontMessage(search);
    // A file that is no soundfont, or a damaged one, is not handed to the loaders, which would
    // each report it in their own words.
    if (!IsWellFormedSoundfontFile(search.found)) return BadSoundfontMessage(search);
    return {};
}

std::string MidiSynth::LoadSoundfont(const SoundfontSearch& search, std::span<const ProgramUse> programs) {
    if (std::string problem = ScreenSoundfont(search); !problem.empty()) return problem;
    t_errors.clear();
    FluidState& fluid = *m_fluid;
    fluid.path = search.found;
    std::string name = search.found;
    if (!programs.empty()) {
        // Only what the programs can reach is read: the tables of the rest of the soundfont
        // would take some 9 MiB for a General MIDI one.
        for (const ProgramUse& use : programs) AddReach(use, &fluid.reach);
        if (std::optional<ReducedSoundfont> view = ReduceSoundfont(search.found, fluid.reach)) {
            std::lock_guard lock(g_cutLock);
            name = search.found + "#cut-" + std::to_string(++g_cutNames);
            g_cutFiles[name] = std::make_shared<const CutFile>(CutFile{search.found, std::move(*view)});
            fluid.cutName = name;
        }
    }
    fluid.soundfont = fluid_synth_sfload(fluid.synth, name.c_str(), 0);
    if (fluid.soundfont != FLUID_FAILED) return {};
    // A soundfont refused for want of memory is not a damaged one.
    if (t_errors.find("Out of memory") != std::string::npos) return NoMemoryForSoundfontMessage(search);
    return BadSoundfontMessage(search);
}

MidiSynth::~MidiSynth() {
    std::lock_guard lock(m_mutex);
    m_players.clear();
}

void MidiSynth::PrepareInstruments(std::span<const ProgramUse> programs) {
    std::lock_guard lock(m_mutex);
    // Selecting a preset loads its samples; the file's own program changes then find them
    // in memory. Channel 10 (9 from zero) keeps the percussion bank.
    for (const ProgramUse& use : programs) {
        const int bank = use.channel == 9 ? 128 : use.bank;
        if (!m_fluid->Reaches(bank, use.program, use.notes) && !m_fluid->LoadWhole()) return;
        fluid_synth_program_select(m_fluid->synth, use.channel, m_fluid->soundfont, bank, use.program);
    }
}

int MidiSynth::StartPlayer(std::span<const std::uint8_t> file, int plays, double tempoFactor) {
    std::lock_guard lock(m_mutex);
    auto player = std::make_unique<Player>();
    player->player = new_fluid_player(m_fluid->synth);
    if (player->player == nullptr) return 0;
    // FluidSynth copies the bytes.
    if (fluid_player_add_mem(player->player, file.data(), file.size()) != FLUID_OK) return 0;
    fluid_player_set_loop(player->player, plays == 0 ? -1 : plays);
    fluid_player_set_tempo(player->player, FLUID_PLAYER_TEMPO_INTERNAL, tempoFactor);
    if (fluid_player_play(player->player) != FLUID_OK) return 0;
    // The header's division (bytes 12 and 13, big-endian): the bytes were checked before they
    // came here.
    if (file.size() >= 14 && (file[12] & 0x80) == 0) player->division = (file[12] << 8) | file[13];
    player->forever = plays == 0;
    player->started = std::chrono::steady_clock::now();
    player->handle = m_nextHandle++;
    const int handle = player->handle;
    m_players.push_back(std::move(player));
    return handle;
}

void MidiSynth::StopPlayer(int handle) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_players, [&](const std::unique_ptr<Player>& p) { return p->handle == handle; });
}

void MidiSynth::SilenceAll() {
    std::lock_guard lock(m_mutex);
    fluid_synth_all_sounds_off(m_fluid->synth, -1);
}

bool MidiSynth::IsPlaying(int handle) {
    std::lock_guard lock(m_mutex);
    return std::any_of(m_players.begin(), m_players.end(), [&](const std::unique_ptr<Player>& p) {
        return p->handle == handle && fluid_player_get_status(p->player) == FLUID_PLAYER_PLAYING;
    });
}

bool MidiSynth::AnyPlaying() {
    std::lock_guard lock(m_mutex);
    return std::any_of(m_players.begin(), m_players.end(), [](const std::unique_ptr<Player>& p) {
        return fluid_player_get_status(p->player) == FLUID_PLAYER_PLAYING;
    });
}

void MidiSynth::SetTempoFactor(double factor) {
    std::lock_guard lock(m_mutex);
    for (const auto& p : m_players) fluid_player_set_tempo(p->player, FLUID_PLAYER_TEMPO_INTERNAL, factor);
}

long TickAfter(long current, long total, double ticks, bool forever) {
    const double target = static_cast<double>(current) + std::max(0.0, ticks);
    if (total <= 0) return current;
    if (!forever) return target >= static_cast<double>(total) ? total : static_cast<long>(target);
    return static_cast<long>(std::fmod(target, static_cast<double>(total)));
}

void MidiSynth::CatchUp(std::chrono::steady_clock::time_point paused, std::chrono::steady_clock::time_point now) {
    std::lock_guard lock(m_mutex);
    for (const auto& p : m_players) {
        const int microsPerQuarter = fluid_player_get_midi_tempo(p->player);
        if (p->division == 0 || microsPerQuarter <= 0) continue;
        const double seconds = std::chrono::duration<double>(now - std::max(paused, p->started)).count();
        const double ticks = seconds * 1e6 / microsPerQuarter * p->division;
        // The seek silences what still sounds and takes effect at the next rendering.
        fluid_player_seek(p->player,
                          static_cast<int>(TickAfter(fluid_player_get_current_tick(p->player),
                                                     fluid_player_get_total_ticks(p->player), ticks, p->forever)));
    }
}

bool MidiSynth::NoteReached(int channel, int key, int velocity) {
    FluidState& fluid = *m_fluid;
    if (fluid.cutName.empty()) return true;
    int soundfont = 0, bank = 0, program = 0;
    if (fluid_synth_get_program(fluid.synth, channel, &soundfont, &bank, &program) != FLUID_OK) return true;
    const std::uint16_t note[] = {static_cast<std::uint16_t>(key << 7 | velocity)};
    if (fluid.Reaches(bank, program, note)) return true;
    // A note the cut-down soundfont may lack a zone for: the channel's preset from the whole one.
    if (!fluid.LoadWhole()) return false;
    fluid_synth_program_select(fluid.synth, channel, fluid.soundfont, bank, program);
    return true;
}

void MidiSynth::SendShortMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    std::lock_guard lock(m_mutex);
    fluid_synth_t* synth = m_fluid->synth;
    const int channel = status & 0x0F;
    switch (status & 0xF0) {
        case 0x80: fluid_synth_noteoff(synth, channel, data1); break;
        case 0x90:
            if (data2 != 0 && !NoteReached(channel, data1, data2)) break;
            fluid_synth_noteon(synth, channel, data1, data2);
            break;
        case 0xA0: fluid_synth_key_pressure(synth, channel, data1, data2); break;
        case 0xB0: fluid_synth_cc(synth, channel, data1, data2); break;
        case 0xC0:
            // Any preset may be asked for here (a bank chosen before): the whole soundfont.
            if (m_fluid->LoadWhole()) fluid_synth_program_change(synth, channel, data1);
            break;
        case 0xD0: fluid_synth_channel_pressure(synth, channel, data1); break;
        case 0xE0: fluid_synth_pitch_bend(synth, channel, (data2 << 7) | data1); break;
        default: break;
    }
}

void MidiSynth::Render(std::span<float> mono) {
    std::lock_guard lock(m_mutex);
    const int frames = static_cast<int>(mono.size());
    m_left.resize(mono.size());
    m_right.resize(mono.size());
    // Float keeps the peaks of many voices at once: nothing clips before the output stage.
    fluid_synth_write_float(m_fluid->synth, frames, m_left.data(), 0, 1, m_right.data(), 0, 1);
    for (int i = 0; i < frames; ++i) mono[i] = 0.5f * (m_left[i] + m_right[i]);
    // Finished players are dropped here, where no caller waits on them.
    std::erase_if(m_players, [](const std::unique_ptr<Player>& p) {
        return fluid_player_get_status(p->player) == FLUID_PLAYER_DONE;
    });
}

}  // namespace tonalink_openal
