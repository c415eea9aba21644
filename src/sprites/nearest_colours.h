#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "platform/palette.h"

namespace qzgfx::sprites {

// The palette entries that colours the game palette lacks are taken to, as
// import --nearest takes them: the entry nearest in red, green and blue (the
// straight distance between the colours, 0 to about 441), the lowest of
// entries as near. It counts what it moved, a frame at a time.
class NearestColours {
 public:
  explicit NearestColours(const std::array<RgbColour, kPaletteEntries>& colours) : colours_(colours) {}

  // What moved in the frame read since the last call.
  struct Moved {
    std::size_t pixels = 0;
    std::size_t colours = 0;
    double farthest = 0;
  };

  // The entry a pixel of a colour that the palette lacks takes.
  int entryFor(const RgbColour& colour);
  // What moved since the last call, which starts the count again.
  Moved takeMoved();

 private:
  struct Nearest {
    int entry = 0;
    double distance = 0;
  };

  const std::array<RgbColour, kPaletteEntries>& colours_;
  std::unordered_map<std::uint32_t, Nearest> found_;
  std::unordered_map<std::uint32_t, bool> seenInFrame_;
  Moved moved_;
};

}  // namespace qzgfx::sprites
