#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "archive/archive_index.h"
#include "archive/shape_frames.h"
#include "export/bmp_format.h"
#include "export/tag_list.h"
#include "platform/binary_file.h"
#include "platform/keyboard.h"
#include "platform/platform.h"

namespace qzgfx {

struct SaveArea {
  std::int16_t x1 = 1;
  std::int16_t y1 = 1;
  std::int16_t x2 = 318;
  std::int16_t y2 = 181;
};

// The three archives the viewer can show, each with the screen point where
// its frames' origins go.
struct ArchiveChoice {
  std::int16_t choice;
  const char* name;
  std::int16_t originX;
  std::int16_t originY;
};
inline constexpr ArchiveChoice kArchiveChoices[] = {
    {1, "QZSHAPES", 160, 158},
    {2, "QZGUMPS", 2, 2},
    {3, "QZFONTS", 1, 14},
};

// The working values of one batch run of the tagged images.
struct BatchRun {
  std::string baseName;
  std::int16_t tagTotal = 0;
  // The tag number (0 for the first) of the image being written.
  std::int16_t tagNumber = 0;
  // The entry whose shape is loaded, so that tags of one entry in a row are
  // drawn without loading it again.
  std::int16_t loadedEntry = 0;
  // Worked out once for the whole run: neither the save area nor the
  // palette changes while it runs.
  BmpHeader header;
};

// Everything the viewer knows about what it shows, in one record.
struct ViewerState {
  std::int16_t backgroundColour = 255;
  std::int16_t centreLinesOn = 0;
  std::int16_t saveAreaBoxOn = 0;
  SaveArea saveArea;
  std::int16_t archiveChoice = kArchiveChoices[0].choice;
  std::string archiveName = kArchiveChoices[0].name;
  std::int16_t originX = kArchiveChoices[0].originX;
  std::int16_t originY = kArchiveChoices[0].originY;
  std::int16_t tagCount = 0;
  std::int16_t batchMode = 0;
  std::int16_t entryIndex = 0;
  std::int16_t frameIndex = 0;
  std::int16_t lastEntryIndex = -1;
  std::int16_t direction = 1;
  std::int16_t frameCount = 0;
  std::int16_t landOnLastFrame = 0;
  // 1 = the next load shows entryIndex and frameIndex exactly as they are,
  // also when the open archive has no such entry or frame: a tag step, or
  // the return from a batch run.
  std::int16_t showStoredPosition = 0;
  FrameHeader frameHeader;
  // Kept in 32 bits: a frame whose offsets put it far off the screen must
  // stay off it rather than wrap round onto the view.
  std::int32_t frameLeft = 0;
  std::int32_t frameTop = 0;
  std::int16_t previousFrameIndex = 0;
  std::int16_t previousEntryIndex = 0;
  std::int16_t previousBackgroundColour = 0;
  std::int16_t previousArchiveChoice = 0;
  std::int16_t redrawRequested = 0;
  KeyPress key;
  std::string answer;
  BatchRun batch;
};

// The game's file name of an archive ("STATIC\QZSHAPES.FLX"), and of the
// open one, as the messages show it.
std::string archivePath(std::string_view archiveName);
std::string archivePath(const ViewerState& state);

// The one store for a saved rectangle of the screen, large enough for all of
// it. The panels, the save-area editor and the BMP writer take turns with it;
// each overwrites what the one before left.
using RegionBuffer = std::array<std::uint8_t, kFullScreenRegionBytes>;

// One run of the viewer: its state, the tables made once at start-up, the
// open archive and the machine it runs on.
struct Viewer {
  explicit Viewer(Platform& platform) : platform(platform), display(platform.display()) {}

  Platform& platform;
  Display& display;
  ViewerState state;
  ArchiveIndex archiveIndex;
  ShapeFrameTable shapeFrames;
  RowStartTable rowStarts;
  RegionBuffer regionBuffer{};
  TagList tags;
  InputFile archive;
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
