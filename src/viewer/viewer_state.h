#pragma once

#include <cstdint>
#include <string>

#include "archive/game_archives.h"
#include "image/bmp_format.h"
#include "viewer/tag_list.h"

namespace qzgfx {

// The rectangle of the screen that S saves, corners included; it always lies
// inside the view area.
struct SaveArea {
  std::int16_t x1 = 1;
  std::int16_t y1 = 1;
  std::int16_t x2 = 318;
  std::int16_t y2 = 181;

  std::int16_t width() const { return static_cast<std::int16_t>(x2 - x1 + 1); }
  std::int16_t height() const { return static_cast<std::int16_t>(y2 - y1 + 1); }
};

// How the user has set up the view: its background, the two lines it may
// show, and the save area.
struct ViewOptions {
  std::int16_t backgroundColour = 255;
  bool centreLinesOn = false;
  bool saveAreaBoxOn = false;
  SaveArea saveArea;
};

// The image on the screen, and how the next load picks one.
struct ShownImage {
  std::int16_t entryIndex = 0;
  std::int16_t frameIndex = 0;
  // +1 or -1: the way the last move went, which empty entries are passed over in.
  std::int16_t direction = 1;
  // The next load shows the shape's last frame: a step left past frame 0.
  bool landOnLastFrame = false;
  // The next load shows entryIndex and frameIndex exactly as they are, also
  // when the open archive has no such entry or frame: a tag step, a batch
  // run, or the return from one.
  bool showStoredPosition = false;
  // Where the last drawing put the frame's column 0, row 0. Kept in 32 bits:
  // a frame whose offsets put it far off the screen must stay off it rather
  // than wrap round onto the view.
  std::int32_t frameLeft = 0;
  std::int32_t frameTop = 0;
};

// What one pass of the key loop notes before the key, so that it can tell
// afterwards what the key changed.
struct KeyPass {
  std::int16_t previousFrameIndex = 0;
  std::int16_t previousEntryIndex = 0;
  std::int16_t previousBackgroundColour = 0;
  const GameArchive* previousArchive = nullptr;
  // A key asked for the frame to be drawn again.
  bool redrawRequested = false;
};

// One batch run of the tagged images.
class BatchRun {
 public:
  bool running() const { return running_; }
  void start(std::string baseName, int tagTotal, std::int16_t loadedEntry, const BmpHeader& header);
  void stop() { running_ = false; }

  const std::string& baseName() const { return baseName_; }
  int tagTotal() const { return tagTotal_; }
  bool done() const { return tagNumber_ >= tagTotal_; }
  // The tag number (0 for the first) of the image being written.
  int tagNumber() const { return tagNumber_; }
  void nextTag() { ++tagNumber_; }
  // The entry whose shape is loaded, so that tags of one entry in a row are
  // drawn without loading it again.
  std::int16_t loadedEntry() const { return loadedEntry_; }
  void setLoadedEntry(std::int16_t entry) { loadedEntry_ = entry; }
  // Worked out once for the whole run: neither the save area nor the
  // palette changes while it runs.
  const BmpHeader& header() const { return header_; }

 private:
  bool running_ = false;
  std::string baseName_;
  int tagTotal_ = 0;
  int tagNumber_ = 0;
  std::int16_t loadedEntry_ = 0;
  BmpHeader header_;
};

// Everything the viewer knows about what it shows, in one record of parts
// that each keep their own rules.
struct ViewerState {
  ViewOptions view;
  // The open archive, which also gives the origin of its frames.
  const GameArchive* archive = &kGameArchives[0];
  ShownImage shown;
  KeyPass pass;
  TagList tags;
  BatchRun batch;
};

}  // namespace qzgfx
