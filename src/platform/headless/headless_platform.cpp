/*
 * Feeds a parsed key script to the viewer one poll at a time and logs its sounds as text.
 */
#include "platform/headless/headless_platform.h"

#include <utility>

namespace qzgfx {

HeadlessPlatform::HeadlessPlatform(KeyScript script) : script_(std::move(script)) {}

KeyPress HeadlessPlatform::pollKey() {
  if (idlePollsLeft_ > 0) {
    --idlePollsLeft_;
    return {};
  }
  while (nextItem_ < script_.size()) {
    const KeyScriptItem& item = script_[nextItem_++];
    if (!item.key.empty()) return item.key;
    if (item.idlePolls > 0) {
      // This poll is itself the first idle one, so 3 idle polls leave 2 to count down.
      idlePollsLeft_ = item.idlePolls - 1;
      return {};
    }
  }
  // Copied at the first poll after the last item; later polls ask to close again but keep that
  // copy.
  if (!screenAtRunOut_) screenAtRunOut_.emplace(display());
  return KeyPress::closeRequest();
}

void HeadlessPlatform::playTone(int frequencyHz, int durationTicks) {
  soundLog_.push_back(std::to_string(frequencyHz) + " " + std::to_string(durationTicks));
}

void HeadlessPlatform::ringBell() { soundLog_.push_back("bell"); }

}  // namespace qzgfx
