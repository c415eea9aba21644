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

// libpng alone, with its defaults, as the export wrote its PNGs before they
// were compressed as runs and their palettes cut: 8-bit indices, the whole
// palette, tRNS for the gaps, libpng's default filtering (none, for
// indices) and zlib's level 6. Returns the file's size.
std::size_t encodeWithLibpng(const IndexedPicture& picture, const std::array<png_color, kPaletteEntries>& colours);

// How libpng filters an RGB picture's rows: its own default (adaptive), or not at all.
enum class RgbFiltering { Default = 0, None = 1 };

// libpng alone on an 8-bit RGB picture, with zlib's level 6: with its own
// default filtering, as the contact sheet was written as one picture, or
// none, as its pages were written before they were indexed. Returns the
// file's size.
std::size_t encodeRgbWithLibpng(const std::vector<std::uint8_t>& pixels, int width, int height,
                                RgbFiltering filtering = RgbFiltering::Default);
// The same on an 8-bit RGBA picture, as an atlas's page.
std::size_t encodeRgbaWithLibpng(const std::vector<std::uint8_t>& pixels, int width, int height);

// Runs qzgfx-sprites with exportArguments once an iteration, taking away
// output after each, and right after it encodes the same pictures with
// libpng alone: the iteration's time is the export's, and the counters
// frames, export_ms, libpng_ms and export_to_libpng say how the two compare,
// png_MB, libpng_MB and bytes_to_libpng how the PNGs' bytes do. Where
// floorThreads is given, each iteration then makes the files the export
// made on that many threads, as the least that making them costs (floor_ms,
// export_to_floor).
void measureExportAgainstLibpng(benchmark::State& state, const std::vector<std::string>& exportArguments,
                                const std::filesystem::path& output, const std::vector<IndexedPicture>& pictures,
                                const std::array<png_color, kPaletteEntries>& colours, int floorThreads = 0);

}  // namespace qzgfx::bench
