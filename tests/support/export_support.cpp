/*
 * Builds the key scripts that drive the viewer's export commands and reads back what the screen
 * and the saved files show. The script functions merely assemble lists of key presses; nothing
 * happens until a viewer is run with them. screenPixels and bmpPixelsTopDown both go top row first
 * and left to right, so their results can be compared directly.
 */
#include "support/export_support.h"

#include <algorithm>

#include "cycle/run.h"
#include "support/game_folder.h"

namespace qzgfx::fixtures {
namespace {

// A count of 0 adds nothing, which is what a corner already in its place needs.
void repeat(KeyScript& script, KeyPress key, int times) {
  for (int i = 0; i < times; ++i) script.push_back({key, 0});
}

std::int32_t readInt32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  // The bytes are stored lowest first. The last one is made unsigned before the shift, since 128
  // or more shifted by 24 does not fit an int.
  return static_cast<std::int32_t>(bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
                                   (static_cast<std::uint32_t>(bytes[at + 3]) << 24));
}

}  // namespace

// The first corner starts at (1,1) and the second at (318,181). For (11,21)-(100,91) that makes 10
// right, 20 down, Enter, 218 left, 90 up, Enter.
KeyScript placingSaveArea(int x1, int y1, int x2, int y2) {
  KeyScript script = pressing({KeyPress::character('D')});
  repeat(script, keys::right, x1 - 1);
  repeat(script, keys::down, y1 - 1);
  script.push_back({keys::enter, 0});
  repeat(script, keys::left, 318 - x2);
  repeat(script, keys::up, 181 - y2);
  script.push_back({keys::enter, 0});
  return script;
}

KeyScript savingAs(std::string_view name) {
  return joined({pressing({KeyPress::character('S')}), typing(name), pressing({keys::enter})});
}

KeyScript batchSavingAs(std::string_view baseName) {
  return joined({pressing({KeyPress::character('V')}), typing(baseName), pressing({keys::enter})});
}

EncodedFrame patternFrame(int width, int height, std::int16_t xOffset, std::int16_t yOffset) {
  FrameImage image(width, height);
  // Colours stay between 16 and 215; pixel (10,2) gets 16 + 40 = 56.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.at(x, y) = 16 + (3 * x + 5 * y) % 200;
  return encodeFrame(image, Compression::Rle, xOffset, yOffset);
}

std::vector<std::uint8_t> screenPixels(const Display& screen, int x1, int y1, int x2, int y2) {
  std::vector<std::uint8_t> pixels;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) pixels.push_back(screen.pixel(x, y));
  return pixels;
}

bool cellHasColour(const Display& screen, int row, int column, int colour) {
  // Rows and columns count from 1 and cells are 8 pixels square, so row 2, column 3 covers y 8 to
  // 15 and x 16 to 23.
  for (int y = 8 * (row - 1); y < 8 * row; ++y)
    for (int x = 8 * (column - 1); x < 8 * column; ++x)
      if (screen.pixel(x, y) == colour) return true;
  return false;
}

std::vector<std::uint8_t> bmpPixelsTopDown(const std::vector<std::uint8_t>& file) {
  const int width = readInt32(file, 18);
  const int height = readInt32(file, 22);
  // BMP rows are padded to a multiple of 4 bytes: a width of 5 takes 8.
  const int stride = (width + 3) / 4 * 4;
  std::vector<std::uint8_t> pixels;
  // The file holds its bottom row first, hence the count downwards. Pixels start at 1078, after 14
  // + 40 bytes of headers and 256 palette entries of 4 bytes.
  for (int row = height - 1; row >= 0; --row) {
    const auto start = file.begin() + 1078 + static_cast<std::ptrdiff_t>(row) * stride;
    pixels.insert(pixels.end(), start, start + width);
  }
  return pixels;
}

// take is not asked about the two end steps, and a step it refuses is returned without having run.
Step runSteps(Viewer& viewer, Step step, const std::function<bool(Step)>& take) {
  while (step != Step::EndSuccess && step != Step::EndFailure && take(step)) step = runStep(viewer, step);
  return step;
}

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace qzgfx::fixtures
