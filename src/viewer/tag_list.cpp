/*
 * Keeps the tags packed in the first count_ places of a fixed array; searches stop there, as later
 * places may hold old pairs.
 */
#include "viewer/tag_list.h"

#include <algorithm>

namespace qzgfx {

std::optional<int> TagList::find(TagPair image) const {
  const auto* const end = pairs_.begin() + count_;
  const auto* const found = std::find(pairs_.begin(), end, image);
  if (found == end) return std::nullopt;
  return static_cast<int>(found - pairs_.begin());
}

bool TagList::toggle(TagPair image) {
  if (full()) return false;
  if (const auto number = find(image)) {
    std::copy(pairs_.begin() + *number + 1, pairs_.begin() + count_, pairs_.begin() + *number);
    --count_;
  } else {
    pairs_[count_] = image;
    ++count_;
  }
  return true;
}

const TagPair& TagList::stepFrom(TagPair image, int step) const {
  const auto shown = find(image);
  // Adding count_ keeps the sum from going negative: with 5 tags, step -1 from tag 0 gives (0 - 1
  // + 5) % 5 = 4.
  return pairs_[shown ? (*shown + step + count_) % count_ : 0];
}

}  // namespace qzgfx
