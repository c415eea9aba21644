#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/palette.h"

namespace qzgfx::fixtures {

// An archive as damaged files and other writers leave them, made with the
// archive writer and patched where the writer would not go, with the
// palette it is shown in.
struct DamagedArchive {
  std::string name;
  std::vector<std::uint8_t> bytes;
  Palette palette{};
};

// Runs that reach past the frame's width; repeats of length 0, at column 0
// (which colours column -1) and in a row of more than the decoder reads;
// frames taller than the 200 rows the viewer reads and as wide as a frame
// can be; entries and frames that share one record; frames of all 256
// colours with gaps under a palette that holds colours twice; and an entry
// count raised past the entry table.
std::vector<DamagedArchive> damagedArchives();

// A palette in which no two entries share a colour, so that a PNG of
// colours names one palette index for each of its colours.
Palette distinctPalette();

// A palette that holds some colours more than once, as real palettes do
// (several blacks): entries 200 to 255 repeat entries 0 to 55.
Palette repeatingPalette();

}  // namespace qzgfx::fixtures
