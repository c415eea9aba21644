#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/palette.h"

struct GifFileType;

namespace qzgfx {

// Writes an animated GIF that loops for ever, a frame at a time and a row
// at a time, handing the file's bytes to a sink as they are made, so that no
// frame is held whole. The palette is the global colour table, and every
// frame covers the whole picture; each frame's pixels of its transparent
// index, if it has one, show nothing of the frames before it.
class GifWriter {
 public:
  using Sink = std::function<void(std::span<const std::uint8_t>)>;

  GifWriter(int width, int height, const std::array<RgbColour, kPaletteEntries>& palette, Sink sink);
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;
  ~GifWriter();

  // A frame shown for a number of hundredths of a second; its rows follow.
  void beginFrame(int delayHundredths, std::optional<int> transparentIndex);
  // A row of width palette indices.
  void writeRow(std::span<const std::uint8_t> row);
  // Ends the file; false if giflib failed anywhere on the way.
  bool finish();

 private:
  GifFileType* gif_ = nullptr;
  Sink sink_;
  int width_;
  int height_;
  std::vector<std::uint8_t> row_;
  bool failed_ = false;
};

}  // namespace qzgfx
