#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
  void fileSaved(const std::filesystem::path& path) override { savedFiles_.push_back(path); }
  void archiveShown(std::string_view archiveName) override { archivesShown_.emplace_back(archiveName); }
  void frameShown(int entryIndex, int frameIndex) override { framesShown_.emplace_back(entryIndex, frameIndex); }

  // One line per sound: "FREQUENCY TICKS", or "bell".
  const std::vector<std::string>& soundLog() const { return soundLog_; }
  bool keysRanOut() const { return screenAtRunOut_.has_value(); }
  // The screen when the keys ran out, or the screen as it is if they never did.
  const Display& finalScreen() const { return screenAtRunOut_ ? *screenAtRunOut_ : display(); }
  // What the viewer told of the files it saved and the archives and frames
  // (entry, frame) it showed, in turn.
  const std::vector<std::filesystem::path>& savedFiles() const { return savedFiles_; }
  const std::vector<std::string>& archivesShown() const { return archivesShown_; }
  const std::vector<std::pair<int, int>>& framesShown() const { return framesShown_; }

 private:
  KeyScript script_;
  std::size_t nextItem_ = 0;
  std::int64_t idlePollsLeft_ = 0;
  std::vector<std::string> soundLog_;
  std::optional<Display> screenAtRunOut_;
  std::vector<std::filesystem::path> savedFiles_;
  std::vector<std::string> archivesShown_;
  std::vector<std::pair<int, int>> framesShown_;
};

}  // namespace qzgfx
