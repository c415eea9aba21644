#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace qzgfx {

struct Viewer;

inline constexpr int kTagCapacity = 100;

// A marked image: an entry and one of its frames, as numbers only, so a tag
// outlives a change of archive and then names that entry and frame there.
struct TagPair {
  std::int16_t entryIndex = 0;
  std::int16_t frameIndex = 0;
};

// The tags in the order they were added; the first tagCount pairs are in use.
struct TagList {
  std::array<TagPair, kTagCapacity> pairs{};
};

// The tag number (0 for the first tag) of the first tag that names the image.
std::optional<int> findTag(const TagList& tags, int tagCount, int entryIndex, int frameIndex);

// Tag and batch numbers as the user sees them: two digits, "00" to "99".
std::string twoDigitNumber(int number);

// T: tags the shown image, or takes its tag away; a full list refuses.
void toggleTag(Viewer& viewer);

// N and P: the next or previous tag, or the first when the shown image has
// none. The viewer then shows exactly that entry and frame.
void nextTag(Viewer& viewer);
void previousTag(Viewer& viewer);

// E: empties the list; with no tags it does nothing.
void eraseTags(Viewer& viewer);

}  // namespace qzgfx
