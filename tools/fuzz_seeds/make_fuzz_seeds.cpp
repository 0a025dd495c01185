// Writes the seed corpus of every fuzz target: a few minimal valid inputs of each kind.
//
// Usage: make_fuzz_seeds <fuzz folder>   (writes <fuzz folder>/<target>/corpus/*)

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/fuzz_seeds/seed_formats.h"
#include "tools/gen_sounds/midi_file.h"
#include "tools/gen_sounds/wave_files.h"
#include "tools/generator_main.h"

namespace {

namespace fs = std::filesystem;
using fuzz_seeds::Bytes;

// A short tone with a fade at both ends, so that every encoder has something to say.
gen_sounds::Signal Tone(int rate, int samples, double frequency) {
    gen_sounds::Signal signal(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i) {
        const double fade = std::sin(gen_sounds::kPi * i / samples);
        signal[static_cast<std::size_t>(i)] = 0.5 * fade * std::sin(2 * gen_sounds::kPi * frequency * i / rate);
    }
    return signal;
}

// Two tracks: tempo and time signature, then one channel of notes after a program change.
Bytes TwoTrackMidi() {
    gen_sounds::MidiTrack conductor;
    conductor.AddName("tempo");
    conductor.AddTempo(0, 500000);  // microseconds per quarter note: 120 beats per minute
    conductor.AddTimeSignature(0, 4, 2);
    gen_sounds::MidiTrack melody;
    melody.AddControl(0, 0, 0, 0);  // bank 0
    melody.AddProgram(0, 0, 24);    // nylon guitar
    melody.AddNote(0, 96, 0, 60, 100);
    melody.AddNote(96, 96, 0, 64, 90);
    melody.AddNote(192, 96, 0, 67, 80);
    return gen_sounds::EncodeMidiFile({conductor, melody}, 96, 384);
}

// Format 0, one track with running status, by hand (laid out as its chunks and events).
// clang-format off
Bytes FormatZeroMidi() {
    return {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
            'M', 'T', 'r', 'k', 0, 0, 0, 15,
            0x00, 0xC9, 0x00,        // program change on the percussion channel
            0x00, 0x99, 0x24, 0x64,  // note on
            0x30, 0x24, 0x00,        // running status: note off by velocity 0
            0x00, 0xFF, 0x2F, 0x00};  // end of track
}
// clang-format on

void Write(const fs::path& folder, const std::string& name, const Bytes& bytes) {
    fs::create_directories(folder);
    gen_sounds::WriteFile(folder / name, bytes);
}

}  // namespace

int main(int argc, char** argv) {
    return tools::GeneratorMain("make_fuzz_seeds", argc == 2, "<fuzz folder>", [&] {
        const fs::path root = argv[1];
        using namespace fuzz_seeds;

        const fs::path tga = root / "tga" / "corpus";
        Write(tga, "rgba_2x2_footer.tga", Tga(2, 2, 32, "", true));
        Write(tga, "rgb_3x1.tga", Tga(3, 1, 24, "", false));
        Write(tga, "rgba_1x2_with_id.tga", Tga(1, 2, 32, "palm", true));

        const fs::path dib = root / "dib" / "corpus";
        Write(dib, "odd_width_3x2.dib", Dib(3, 2, 40, 0, false));
        Write(dib, "no_size_5x1.dib", Dib(5, 1, 40, 0, true));
        Write(dib, "colour_table_2x2.dib", Dib(2, 2, 40, 2, false));
        Write(dib, "v5_header_1x1.dib", Dib(1, 1, 124, 0, false));

        // The dialog target's first byte picks the decoder: 0 bitmap, 1 masked bitmap, 2 cursor.
        const fs::path dialog = root / "dialog_images" / "corpus";
        const auto picked = [](std::uint8_t decoder, Bytes bytes) {
            bytes.insert(bytes.begin(), decoder);
            return bytes;
        };
        Write(dialog, "bitmap_24bit_3x2.in", picked(0, Dib(3, 2, 40, 0, false)));
        Write(dialog, "bitmap_4bit_5x3.in", picked(0, PalettedDib(5, 3, 4)));
        Write(dialog, "bitmap_1bit_9x2.in", picked(0, PalettedDib(9, 2, 1)));
        Bytes masked = Cursor(3, 3, 0, 0, false);
        masked.erase(masked.begin(), masked.begin() + 4);  // the image without its hot spot
        Write(dialog, "masked_3x3.in", picked(1, masked));
        Write(dialog, "cursor_image_4x4.in", picked(2, Cursor(4, 4, 1, 2, false)));
        Write(dialog, "cursor_file_4x4.in", picked(2, Cursor(4, 4, 3, 0, true)));

        const fs::path heights = root / "heightmap" / "corpus";
        const Bytes island = IslandHeights();
        Write(heights, "island_456x456.raw", island);
        Write(heights, "one_row.raw", Bytes(island.begin() + 228 * 456, island.begin() + 229 * 456));

        const fs::path wave = root / "wave" / "corpus";
        Write(wave, "pcm16_mono.wav", gen_sounds::EncodePcm16Wave(Tone(11025, 200, 440), 11025));
        if (gen_sounds::CanEncodeGsm())
            Write(wave, "gsm610.wav", gen_sounds::EncodeGsmWave(Tone(8000, 320, 440), 8000));
        if (gen_sounds::CanEncodeMp3())
            Write(wave, "mp3.wav", gen_sounds::EncodeMp3Wave(Tone(16000, 2304, 440), 16000, 64));

        const fs::path midi = root / "midi" / "corpus";
        Write(midi, "two_tracks.mid", TwoTrackMidi());
        Write(midi, "format0_running_status.mid", FormatZeroMidi());

        const fs::path profile = root / "profile" / "corpus";
        Write(profile, "stored_class.in", ProfileInput("Palmcrest", "[mcInit]\nmcClsName=Palmcrest\n"));
        Write(profile, "other_sections.in",
              ProfileInput("Palmcrest", "; kept\r\n[Window]\r\nx = 10\r\n[MCINIT]\r\n  mcclsname = Old  \r\n"));
        Write(profile, "empty_file.in", ProfileInput("Palmcrest", ""));

        const fs::path resources = root / "resources" / "corpus";
        Write(resources, "program_types.in",
              TableInput({{0, 102, Tga(1, 1, 32, "", false)},
                          {1, 112, Bytes(16, 7)},
                          {2, 123, Bytes(12, 1)},
                          {3, 178, FormatZeroMidi()},
                          {4, 113, Dib(1, 1, 40, 0, false)}},
                         {{0, 102}, {1, 112}, {2, 122}, {3, 178}, {4, 113}, {4, 102}}));
        Write(resources, "empty_row_and_duplicates.in",
              TableInput({{7, -1, {}, true}, {2, 126, Bytes(4, 1)}, {2, 126, Bytes(8, 2)}, {6, 1, {}}},
                         {{7, -1}, {2, 126}, {6, 1}, {5, 142}}));
        return 0;
    });
}
