#include "archive/frame_decoder.h"

#include <algorithm>
#include <concepts>
#include <span>
#include <utility>

namespace qzgfx {
namespace {

constexpr int kMostStillGroups = 256;

// One row's bytes, read in place from the archive's buffer and never from
// beyond the frame's record. The archive stands just past the bytes used
// once the row is done.
class RowBytes {
 public:
  RowBytes(InputFile& archive, std::int64_t recordEnd, FilePosition rowStart)
      : archive_(archive), recordEnd_(recordEnd) {
    archive_.seek(rowStart);
  }
  RowBytes(const RowBytes&) = delete;
  RowBytes& operator=(const RowBytes&) = delete;
  ~RowBytes() { archive_.consume(next_ - first_); }

  // The next byte, or false where the record or the file ends.
  bool next(int& byte) {
    if (next_ == end_ && !refill()) return false;
    byte = *next_++;
    return true;
  }

  // Up to count of the next bytes; fewer where the buffer ends (ask again),
  // none where the record or the file ends.
  std::span<const std::uint8_t> take(int count) {
    if (next_ == end_ && !refill()) return {};
    const auto taken = std::span<const std::uint8_t>(next_, std::min<std::ptrdiff_t>(end_ - next_, count));
    next_ += taken.size();
    return taken;
  }

 private:
  bool refill() {
    archive_.consume(next_ - first_);
    const std::span<const std::uint8_t> bytes = archive_.peek(recordEnd_ - archive_.position());
    first_ = next_ = bytes.data();
    end_ = bytes.data() + bytes.size();
    return next_ != end_;
  }

  InputFile& archive_;
  std::int64_t recordEnd_;
  const std::uint8_t* first_ = nullptr;
  const std::uint8_t* next_ = nullptr;
  const std::uint8_t* end_ = nullptr;
};

// What a frame is drawn on: runs along its rows, clipped to it, and no rows
// below its height. A template rather than a base class, so that drawing on
// the screen costs no call per run.
template <typename Target>
concept DrawingTarget = requires(Target& target, std::span<const std::uint8_t> colours) {
  target.copyRow(0, 0, colours);
  target.fillRow(0, 0, 0, 0);
  { std::as_const(target).height() } -> std::convertible_to<int>;
};

enum class RowEnd { Done = 0, OutOfData = 1 };

template <Compression kCompression, DrawingTarget Target>
RowEnd drawRow(RowBytes& bytes, int width, int left, int y, Target& target) {
  constexpr bool rle = kCompression == Compression::Rle;
  int column = 0;
  if (!bytes.next(column)) return RowEnd::OutOfData;
  int stillGroups = 0;
  // A run may begin only inside the width, but is drawn in full even where it reaches past it.
  while (column < width) {
    int runByte = 0;
    if (!bytes.next(runByte)) return RowEnd::OutOfData;
    const int x = left + column;
    int length = 0;
    if (rle && runByte % 2 == 1) {
      length = runByte / 2;
      int colour = 0;
      if (!bytes.next(colour)) return RowEnd::OutOfData;
      // A repeat of length 0 still colours x - 1 and x, as a line drawn backwards does.
      target.fillRow(x, x + length - 1, y, colour);
    } else {
      length = rle ? runByte / 2 : runByte;
      for (int drawn = 0; drawn < length;) {
        const std::span<const std::uint8_t> colours = bytes.take(length - drawn);
        if (colours.empty()) return RowEnd::OutOfData;
        target.copyRow(x + drawn, y, colours);
        drawn += static_cast<int>(colours.size());
      }
    }
    column += length;
    int skip = 0;
    if (column < width) {
      if (!bytes.next(skip)) return RowEnd::OutOfData;
      column += skip;
    }
    stillGroups = length + skip == 0 ? stillGroups + 1 : 0;
    if (stillGroups == kMostStillGroups) break;
  }
  return RowEnd::Done;
}

// Rows of one compression at a time, so that the run bytes are told apart
// once per frame rather than once per run.
template <Compression kCompression, DrawingTarget Target>
void drawRows(InputFile& archive, int width, const RowStartTable& rows, int frameLeft, int frameTop, Target& target) {
  const int rowCount = std::min(rows.rowCount, std::max(0, target.height() - frameTop));
  for (int row = 0; row < rowCount; ++row) {
    RowBytes bytes(archive, rows.recordEnd, rows.starts[row]);
    if (drawRow<kCompression>(bytes, width, frameLeft, frameTop + row, target) == RowEnd::OutOfData) return;
  }
}

template <DrawingTarget Target>
void drawFrame(InputFile& archive, const FrameHeader& header, const RowStartTable& rows, int frameLeft, int frameTop,
               Target& target) {
  if (header.compression == static_cast<std::int16_t>(Compression::Rle)) {
    drawRows<Compression::Rle>(archive, header.width, rows, frameLeft, frameTop, target);
  } else {
    drawRows<Compression::Normal>(archive, header.width, rows, frameLeft, frameTop, target);
  }
}

}  // namespace

void decodeFrame(InputFile& archive, const FrameHeader& header, const RowStartTable& rows, int frameLeft, int frameTop,
                 Display& display) {
  drawFrame(archive, header, rows, frameLeft, frameTop, display);
}

void decodeFrame(InputFile& archive, const FrameHeader& header, const RowStartTable& rows, int frameLeft, int frameTop,
                 FrameCanvas& canvas) {
  drawFrame(archive, header, rows, frameLeft, frameTop, canvas);
}

}  // namespace qzgfx
