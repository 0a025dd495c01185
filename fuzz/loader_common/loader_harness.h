#pragma once
// The audio backend's loader as the library drives it: a segment from a memory image
// (GetObject with a memory description), then, for a MIDI file, the MIDI marking, and the
// library's own wave reader on the same bytes. Shared by the wave and MIDI fuzz targets,
// which differ only in their seeds.

#include <cstddef>
#include <cstdint>

namespace fuzz_loader {

// Sets up the engine bracket, the loader and a null output device once per process.
void Initialize();

// Loads one memory image; aborts when the loader breaks one of its promises.
void LoadOne(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz_loader
