#pragma once

#include <benchmark/benchmark.h>
#include <png.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/palette.h"

namespace qzgfx::bench {

// A frame's picture as the export's PNG holds it: indices, with one for the gaps.
struct IndexedPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;
  int transparent = -1;
};

// Every frame record's picture of an archive that draws anything, as the
// export makes them (a record that frames share once).
std::vector<IndexedPicture> archivePictures(const std::filesystem::path& archivePath);

std::array<png_color, kPaletteEntries> pngColours(const Palette& palette);

// libpng alone, with the export's settings: 8-bit indices, the whole
// palette, tRNS for the gaps. Returns the file's size.
std::size_t encodeWithLibpng(const IndexedPicture& picture, const std::array<png_color, kPaletteEntries>& colours);

// libpng alone on an 8-bit RGB picture, with its own default filtering and
// compression, as the contact sheet was written as one picture. Returns the
// file's size.
std::size_t encodeRgbWithLibpng(const std::vector<std::uint8_t>& pixels, int width, int height);
// The same on an 8-bit RGBA picture, as an atlas's page.
std::size_t encodeRgbaWithLibpng(const std::vector<std::uint8_t>& pixels, int width, int height);

// Runs qzgfx-sprites with exportArguments once an iteration, taking away
// output after each, and right after it encodes the same pictures with
// libpng alone: the iteration's time is the export's, and the counters
// frames, export_ms, libpng_ms and export_to_libpng say how the two compare.
void measureExportAgainstLibpng(benchmark::State& state, const std::vector<std::string>& exportArguments,
                                const std::filesystem::path& output, const std::vector<IndexedPicture>& pictures,
                                const std::array<png_color, kPaletteEntries>& colours);

}  // namespace qzgfx::bench
