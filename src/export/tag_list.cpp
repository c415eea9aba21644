/*
 * Keeps the tags as a packed array in the viewer and their number in its state, so the two must
 * change together. Toggling searches for the shown image, then closes the gap or appends; stepping
 * searches the same way and copies the neighbouring pair into the shown indexes.
 */
#include "export/tag_list.h"

#include <algorithm>

#include "export/tones.h"
#include "viewer/view_area.h"
#include "viewer/viewer_state.h"

namespace qzgfx {
namespace {

void stepTag(Viewer& viewer, int step) {
  ViewerState& state = viewer.state;
  if (state.tagCount == 0) {
    playSignalTone(viewer.platform);
    return;
  }
  if (state.tagCount == 1) return;
  // Stays 0, the first tag, when the search finds nothing.
  int target = 0;
  if (const auto shown = findTag(viewer.tags, state.tagCount, state.entryIndex, state.frameIndex)) {
    // Adding the count keeps the remainder from going negative: with 5 tags, stepping back from 0
    // gives (0 - 1 + 5) % 5 = 4.
    target = (*shown + step + state.tagCount) % state.tagCount;
  }
  const TagPair& pair = viewer.tags.pairs[target];
  state.entryIndex = pair.entryIndex;
  state.frameIndex = pair.frameIndex;
  state.showStoredPosition = 1;
}

}  // namespace

std::optional<int> findTag(const TagList& tags, int tagCount, int entryIndex, int frameIndex) {
  for (int number = 0; number < tagCount; ++number) {
    const TagPair& pair = tags.pairs[number];
    if (pair.entryIndex == entryIndex && pair.frameIndex == frameIndex) return number;
  }
  return std::nullopt;
}

std::string twoDigitNumber(int number) { return paddedNumber(number, 2, '0'); }

void toggleTag(Viewer& viewer) {
  ViewerState& state = viewer.state;
  auto& pairs = viewer.tags.pairs;
  if (state.tagCount == kTagCapacity) {
    playSignalTone(viewer.platform);
    return;
  }
  if (const auto number = findTag(viewer.tags, state.tagCount, state.entryIndex, state.frameIndex)) {
    // The tags behind it move down one place and keep their order.
    std::copy(pairs.begin() + *number + 1, pairs.begin() + state.tagCount, pairs.begin() + *number);
    --state.tagCount;
  } else {
    // The capacity test above keeps this index inside the array.
    pairs[state.tagCount] = {state.entryIndex, state.frameIndex};
    ++state.tagCount;
  }
  drawStatusLine(viewer);
}

void nextTag(Viewer& viewer) { stepTag(viewer, 1); }

void previousTag(Viewer& viewer) { stepTag(viewer, -1); }

void eraseTags(Viewer& viewer) {
  ViewerState& state = viewer.state;
  if (state.tagCount == 0) return;
  // The old pairs stay in the array, but nothing reads past the count.
  state.tagCount = 0;
  playErasedTone(viewer.platform);
  drawStatusLine(viewer);
}

}  // namespace qzgfx
