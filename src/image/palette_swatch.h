#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/palette_files.h"
#include "image/png_files.h"

namespace qzgfx {

// A palette's swatch: 16x16 cells of 32x32 pixels, entry 0 at the top left
// and the entries in rows, each cell filled with its colour and labelled
// with its index in the screen font at its top left, in black or white,
// whichever stands out.
inline constexpr int kSwatchColumns = 16;
inline constexpr int kSwatchCellSize = 32;
inline constexpr int kSwatchSide = kSwatchColumns * kSwatchCellSize;

std::vector<std::uint8_t> swatchPng(const PaletteColours& colours);

bool isSwatchSized(const PngImage& png);

// The colour of each cell of a swatch, as an editor left it: the part of
// the cell below its label must be of one opaque colour.
std::optional<PaletteColours> swatchColours(const PngImage& png, std::string& problem);

}  // namespace qzgfx
