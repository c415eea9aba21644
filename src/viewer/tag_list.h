#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace qzgfx {

// A marked image: an entry and one of its frames, as numbers only, so a tag
// outlives a change of archive and then names that entry and frame there.
struct TagPair {
  std::int16_t entryIndex = 0;
  std::int16_t frameIndex = 0;

  constexpr bool operator==(const TagPair&) const = default;
};

// Up to 100 tags in the order they were added, numbered from 0.
class TagList {
 public:
  static constexpr int kCapacity = 100;

  int count() const { return count_; }
  bool empty() const { return count_ == 0; }
  bool full() const { return count_ == kCapacity; }
  const TagPair& at(int number) const { return pairs_[number]; }

  // The number of the first tag that names the image.
  std::optional<int> find(TagPair image) const;
  // Tags the image, or takes its tag away: the tags behind it move down one
  // place and keep their order. A full list refuses both, and says so.
  bool toggle(TagPair image);
  void clear() { count_ = 0; }
  // The tag step from the image to the next (step +1) or previous (-1) tag,
  // round the list, or to the first tag when the image has none. The list
  // must hold a tag.
  const TagPair& stepFrom(TagPair image, int step) const;

 private:
  std::array<TagPair, kCapacity> pairs_{};
  int count_ = 0;
};

}  // namespace qzgfx
