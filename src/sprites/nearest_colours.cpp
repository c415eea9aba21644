/*
 * Finds the palette entry for a colour by trying the whole palette once, then remembers the answer
 * under the packed colour for the life of the object. The counts of what moved are held apart from
 * those answers, so takeMoved can clear them between frames without a new search.
 */
#include "sprites/nearest_colours.h"

#include <algorithm>
#include <cmath>

namespace qzgfx::sprites {

int NearestColours::entryFor(const RgbColour& colour) {
  const std::uint32_t key =
      (static_cast<std::uint32_t>(colour.red) << 16) | (static_cast<std::uint32_t>(colour.green) << 8) | colour.blue;
  auto found = found_.find(key);
  if (found == found_.end()) {
    Nearest nearest{0, -1};
    for (int entry = 0; entry < kPaletteEntries; ++entry) {
      const double red = colour.red - colours_[entry].red;
      const double green = colour.green - colours_[entry].green;
      const double blue = colour.blue - colours_[entry].blue;
      const double distance = std::sqrt(red * red + green * green + blue * blue);
      // A negative distance means that no entry has been tried yet. The strict comparison keeps
      // the lower index on a tie.
      if (nearest.distance < 0 || distance < nearest.distance) nearest = {entry, distance};
    }
    found = found_.emplace(key, nearest).first;
  }
  ++moved_.pixels;
  if (seenInFrame_.emplace(key, true).second) ++moved_.colours;
  moved_.farthest = std::max(moved_.farthest, found->second.distance);
  return found->second.entry;
}

NearestColours::Moved NearestColours::takeMoved() {
  const Moved moved = moved_;
  moved_ = {};
  seenInFrame_.clear();
  return moved;
}

}  // namespace qzgfx::sprites
