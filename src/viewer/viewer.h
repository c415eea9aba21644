#pragma once

#include <utility>

#include "archive/archive_reader.h"
#include "common/game_files.h"
#include "platform/platform.h"
#include "viewer/modal_loop.h"
#include "viewer/modal_screen.h"
#include "viewer/viewer_state.h"

namespace qzgfx {

// One run of the viewer: its state, the open archive, the tables made once
// at start-up, the machine it runs on and the game's files it opens.
struct Viewer {
  explicit Viewer(Platform& platform, GameFiles files = {})
      : platform(platform), display(platform.display()), keys(platform), files(std::move(files)) {}

  ModalScreen modalScreen() { return {display, regionBuffer, keys}; }

  Platform& platform;
  Display& display;
  ModalLoop keys;
  const GameFiles files;
  ViewerState state;
  ArchiveReader archive;
  RegionBuffer regionBuffer{};
};

// The steps of the viewer's cycle, and the two ways the program ends.
enum class Step {
  OpenArchive = 0,
  LoadShape = 1,
  DrawFrame = 2,
  AwaitKey = 3,
  BatchStep = 4,
  EndSuccess = 5,
  EndFailure = 6,
};

}  // namespace qzgfx
