#include <algorithm>
#include <cstdint>
#include <vector>

#include "demo/demo_art.h"
#include "demo/demo_palette.h"

namespace qzgfx::demo {
namespace {

// One RLE row written by hand from repeats given in column order. A repeat of
// length 0 leaves the column where it is and colours the pixel before it and
// the pixel at it, so a single row byte pair draws a dash two pixels wide.
class RleRow {
 public:
  explicit RleRow(int width) : width_(width) {}

  int column() const { return column_; }

  void repeat(int column, int length, int colour) {
    bytes_.push_back(static_cast<std::uint8_t>(column - column_));
    bytes_.push_back(static_cast<std::uint8_t>(2 * length + 1));
    bytes_.push_back(static_cast<std::uint8_t>(colour));
    column_ = column + length;
  }

  std::vector<std::uint8_t> finish() {
    if (bytes_.empty() || column_ < width_) bytes_.push_back(static_cast<std::uint8_t>(width_ - column_));
    return bytes_;
  }

 private:
  int width_;
  int column_ = 0;
  std::vector<std::uint8_t> bytes_;
};

struct Repeat {
  int column;
  int length;
  int colour;
  bool operator<(const Repeat& other) const { return column < other.column; }
};

using RepeatRows = std::vector<std::vector<Repeat>>;

EncodedFrame handWrittenFrame(int width, RepeatRows rows, std::int16_t xOffset, std::int16_t yOffset) {
  EncodedFrame frame;
  frame.compression = static_cast<std::int16_t>(Compression::Rle);
  frame.width = static_cast<std::int16_t>(width);
  frame.height = static_cast<std::int16_t>(rows.size());
  frame.xOffset = xOffset;
  frame.yOffset = yOffset;
  for (std::vector<Repeat>& repeats : rows) {
    std::sort(repeats.begin(), repeats.end());
    RleRow row(width);
    for (const Repeat& repeat : repeats) {
      // Where figures overlap, a repeat that would start left of where the last one ended is left out.
      if (repeat.column >= row.column()) row.repeat(repeat.column, repeat.length, repeat.colour);
    }
    frame.rows.push_back(row.finish());
  }
  return frame;
}

}  // namespace

// Slanting streaks of two-pixel dashes that fall a third of the picture a
// frame, so that three frames loop, over puddles drawn with ordinary repeats.
EncodedShape rain() {
  constexpr int kWidth = 64;
  constexpr int kHeight = 54;
  constexpr int kStreak = 7;
  constexpr int kFrames = 3;
  constexpr int kDrops = 14;
  EncodedShape shape;
  for (int frame = 0; frame < kFrames; ++frame) {
    RepeatRows rows(kHeight);
    for (int drop = 0; drop < kDrops; ++drop) {
      const int top = (drop * 23 + frame * kHeight / kFrames) % kHeight;
      const int start = (drop * 37) % (kWidth - 8) + 8;
      for (int step = 0; step < kStreak; ++step) {
        const int y = top + step;
        if (y >= kHeight - 3) break;
        const int column = start - (y / 2) % 8;
        rows[y].push_back({column, 0, shade(Ramp::Blue, 9 + step)});
      }
    }
    for (int puddle = 0; puddle < 3; ++puddle) {
      const int width = 6 + (puddle + frame) % 3 * 2;
      rows[kHeight - 2 + puddle % 2].push_back({4 + puddle * 20, width, shade(Ramp::Blue, 6 + puddle)});
    }
    shape.frames.push_back(handWrittenFrame(kWidth, std::move(rows), kWidth / 2, kHeight - 1));
  }
  return shape;
}

// Twinkling stars in the air above the origin: a bar of one repeat across,
// and two-pixel dashes above and below it that grow and shrink in turn.
EncodedShape sparkles() {
  constexpr int kSize = 40;
  constexpr int kFrames = 4;
  struct Star {
    int x;
    int y;
    int phase;
  };
  constexpr Star kStars[] = {{8, 8, 0}, {28, 6, 1}, {19, 19, 2}, {6, 30, 3}, {31, 31, 1}};
  EncodedShape shape;
  for (int frame = 0; frame < kFrames; ++frame) {
    RepeatRows rows(kSize);
    for (const Star& star : kStars) {
      const int arm = 1 + (star.phase + frame) % kFrames;
      rows[star.y].push_back({star.x - arm, 2 * arm + 2, shade(Ramp::Gold, 12)});
      for (int step = 1; step <= arm; ++step) {
        const int colour = step == arm ? shade(Ramp::Gold, 9) : kWhite;
        rows[star.y - step].push_back({star.x + 1, 0, colour});
        rows[star.y + step].push_back({star.x + 1, 0, colour});
      }
    }
    shape.frames.push_back(handWrittenFrame(kSize, std::move(rows), kSize / 2, kSize + 10));
  }
  return shape;
}

}  // namespace qzgfx::demo
