#pragma once

#include <cstdint>
#include <string_view>

#include "archive/shape_frames.h"
#include "viewer/modal_screen.h"

namespace qzgfx {

// The technical facts of the frame on the screen. The positions are the
// 1-based file positions of the entry's and the frame's records.
struct FrameFacts {
  std::string_view archiveName;
  int entryIndex = 0;
  int lastEntryIndex = 0;
  int frameIndex = 0;
  int frameCount = 0;
  FrameHeader header;
  std::int32_t frameLeft = 0;
  std::int32_t frameTop = 0;
  std::int64_t entryStart = 0;
  std::int64_t entrySize = 0;
  std::int64_t frameStart = 0;
  std::int64_t frameSize = 0;
};

// I: the facts over the screen, until any key.
void InfoPanel(ModalScreen& screen, const FrameFacts& facts);

}  // namespace qzgfx
