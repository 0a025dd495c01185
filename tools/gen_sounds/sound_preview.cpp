// sound_preview: turns a generated sound into 16-bit PCM WAVE for looking at and listening to.
//   sound_preview decode <in.wav> <out.wav>        any WAVE libsndfile reads (GSM, MP3 inside)
//   sound_preview midi <in.mid> <soundfont> <out.wav>  the music played twice by FluidSynth,
//                                                     so the loop's seam can be heard

#include <fluidsynth.h>
#include <sndfile.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

int Decode(const char* in, const char* out) {
    SF_INFO info{};
    SNDFILE* source = sf_open(in, SFM_READ, &info);
    if (source == nullptr) {
        std::fprintf(stderr, "sound_preview: %s: %s\n", in, sf_strerror(nullptr));
        return 1;
    }
    SF_INFO outInfo{0, info.samplerate, info.channels, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0, 0};
    SNDFILE* target = sf_open(out, SFM_WRITE, &outInfo);
    if (target == nullptr) {
        std::fprintf(stderr, "sound_preview: %s: %s\n", out, sf_strerror(nullptr));
        sf_close(source);
        return 1;
    }
    std::vector<short> block(4096 * static_cast<std::size_t>(info.channels));
    sf_count_t frames;
    // Read until the decoder runs dry: an MP3's header may count more frames than it holds.
    while ((frames = sf_readf_short(source, block.data(), 4096)) > 0) sf_writef_short(target, block.data(), frames);
    sf_close(target);
    sf_close(source);
    return 0;
}

int RenderMidi(const char* midi, const char* soundfont, const char* out) {
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setstr(settings, "audio.file.name", out);
    fluid_settings_setstr(settings, "audio.file.type", "wav");
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    fluid_settings_setint(settings, "synth.lock-memory", 0);
    fluid_settings_setnum(settings, "synth.sample-rate", 44100.0);
    fluid_settings_setnum(settings, "synth.gain", 0.6);
    fluid_synth_t* synth = new_fluid_synth(settings);
    int status = 1;
    if (fluid_synth_sfload(synth, soundfont, 1) == FLUID_FAILED) {
        std::fprintf(stderr, "sound_preview: cannot load %s\n", soundfont);
    } else {
        fluid_player_t* player = new_fluid_player(synth);
        if (fluid_player_add(player, midi) == FLUID_OK && fluid_player_add(player, midi) == FLUID_OK &&
            fluid_player_play(player) == FLUID_OK) {
            fluid_file_renderer_t* renderer = new_fluid_file_renderer(synth);
            while (fluid_player_get_status(player) == FLUID_PLAYER_PLAYING)
                if (fluid_file_renderer_process_block(renderer) != FLUID_OK) break;
            delete_fluid_file_renderer(renderer);
            status = 0;
        } else {
            std::fprintf(stderr, "sound_preview: cannot play %s\n", midi);
        }
        delete_fluid_player(player);
    }
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "decode") == 0) return Decode(argv[2], argv[3]);
    if (argc == 5 && std::strcmp(argv[1], "midi") == 0) return RenderMidi(argv[2], argv[3], argv[4]);
    std::fprintf(stderr,
                 "usage: sound_preview decode <in.wav> <out.wav>\n"
                 "       sound_preview midi <in.mid> <soundfont.sf2> <out.wav>\n");
    return 2;
}
