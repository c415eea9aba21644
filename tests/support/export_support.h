#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "archive/archive_writer.h"
#include "platform/headless/key_script.h"
#include "viewer/viewer.h"

namespace qzgfx::fixtures {

// D and the keys that move the save area from where it starts, the whole
// view (1,1)-(318,181), to (x1,y1)-(x2,y2), ending with the second Enter.
KeyScript placingSaveArea(int x1, int y1, int x2, int y2);
// S, the name and Enter.
KeyScript savingAs(std::string_view name);
// V, the base name and Enter.
KeyScript batchSavingAs(std::string_view baseName);

// A frame of many colours, so that each pixel of a saved image tells where it
// came from: colour 16 + (3x + 5y) mod 200.
EncodedFrame patternFrame(int width, int height, std::int16_t xOffset, std::int16_t yOffset);

// The screen's pixels inside a rectangle, top row first.
std::vector<std::uint8_t> screenPixels(const Display& screen, int x1, int y1, int x2, int y2);

// Whether a text cell of the graphics screen has pixels of the colour.
bool cellHasColour(const Display& screen, int row, int column, int colour);

// The pixel rows of a BMP file top row first, without their padding.
std::vector<std::uint8_t> bmpPixelsTopDown(const std::vector<std::uint8_t>& file);

// Runs the viewer's cycle from a step, as the run loop does, asking before
// each step whether to take it. Returns the step it stopped before (or the
// end of the program).
Step runSteps(Viewer& viewer, Step step, const std::function<bool(Step)>& take);

// The names in a folder, sorted.
std::vector<std::string> namesIn(const std::filesystem::path& folder);

}  // namespace qzgfx::fixtures
