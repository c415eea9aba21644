#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/key_script.h"
#include "platform/platform.h"

namespace qzgfx {

// The machine in memory: keys come from a script and sounds go to a log.
// When the script has run out, the next poll keeps a copy of the screen as it
// then is and asks the viewer to close, so that a run always ends.
class HeadlessPlatform : public Platform {
 public:
  explicit HeadlessPlatform(KeyScript script = {});

  KeyPress pollKey() override;
  void playTone(int frequencyHz, int durationTicks) override;
  void ringBell() override;

  // One line per sound: "FREQUENCY TICKS", or "bell".
  const std::vector<std::string>& soundLog() const { return soundLog_; }
  bool keysRanOut() const { return screenAtRunOut_.has_value(); }
  // The screen when the keys ran out, or the screen as it is if they never did.
  const Display& finalScreen() const { return screenAtRunOut_ ? *screenAtRunOut_ : display(); }

 private:
  KeyScript script_;
  std::size_t nextItem_ = 0;
  std::int64_t idlePollsLeft_ = 0;
  std::vector<std::string> soundLog_;
  std::optional<Display> screenAtRunOut_;
};

}  // namespace qzgfx
