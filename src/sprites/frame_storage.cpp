/*
 * Builds the record of one frame from its header fields and an optional picture. The picture's
 * rows are encoded first, then filled up with empty rows to the height the header claims. The
 * number of rows may be cut to what the viewer draws, before encoding or after the record proves
 * too large. Only a record within the size limit is returned.
 */
#include "sprites/frame_storage.h"

#include <algorithm>

#include "archive/archive_layout.h"
#include "archive/shape_frames.h"

namespace qzgfx::sprites {

std::optional<std::vector<std::uint8_t>> storedFrameRecord(const FrameHeader& fields, const FramePicture* picture,
                                                           std::string& problem, std::string& note) {
  EncodedFrame frame{fields.compression, fields.width, fields.height, fields.xOffset, fields.yOffset, {}, true};
  const int rowsClaimed = std::max<int>(fields.height, 0);
  const int pictureRows = picture != nullptr ? picture->image.height : 0;
  // The offsets alone of so many rows would not fit.
  const bool onlyDrawnRows = rowsClaimed > kRowStartCapacity && pictureRows <= kRowStartCapacity &&
                             kRowOffsetsOffset + 2 * static_cast<std::size_t>(rowsClaimed) > kLargestFrameRecord;
  // Decided before encoding, so that rows whose two-byte offsets could not fit are not built. A
  // picture taller than the viewer draws is not cut here.
  int rows = onlyDrawnRows ? kRowStartCapacity : rowsClaimed;
  if (pictureRows > rowsClaimed) {
    problem = "the picture has " + std::to_string(pictureRows) + " rows, more than the frame's " +
              std::to_string(rowsClaimed);
    return std::nullopt;
  }
  if (!isKnownCompression(fields.compression)) {
    if (picture != nullptr) {
      problem = "a frame of compression " + std::to_string(fields.compression) + " holds no picture";
      return std::nullopt;
    }
    // The viewer reads no further than such a frame's header.
    frame.rows.assign(static_cast<std::size_t>(rows), std::vector<std::uint8_t>{0});
  } else {
    const auto compression = static_cast<Compression>(fields.compression);
    if (picture != nullptr) {
      auto drawn = encodeDrawing(picture->image, picture->left, fields.width, compression, problem);
      if (!drawn) return std::nullopt;
      frame.rows = std::move(*drawn);
    }
    // A single pixel left as a gap encodes to one row that draws nothing. It is the filler: a
    // picture of 3 rows in a frame of 5 gets two of them.
    const auto empty = encodeDrawing(FrameImage(1, 1), 0, fields.width, compression, problem);
    frame.rows.resize(static_cast<std::size_t>(rows), empty->front());
  }
  std::vector<std::uint8_t> record = frameRecord(frame);
  // The offsets alone may fit while offsets and row data together do not, hence this second chance
  // to cut. Since the picture ends within the rows kept, only filler rows are dropped.
  if (record.size() > kLargestFrameRecord && rows > kRowStartCapacity && pictureRows <= kRowStartCapacity) {
    rows = kRowStartCapacity;
    frame.rows.resize(kRowStartCapacity);
    record = frameRecord(frame);
  }
  if (rows < rowsClaimed) {
    note = "of its " + std::to_string(rowsClaimed) + " rows only the first " + std::to_string(kRowStartCapacity) +
           ", which the viewer draws, are stored: a frame's 64 KiB cannot hold an offset for every row";
  }
  if (record.size() > kLargestFrameRecord) {
    problem = "the frame needs " + std::to_string(record.size()) + " bytes, more than the " +
              std::to_string(kLargestFrameRecord) + " a frame can hold; RLE or a smaller picture may fit";
    return std::nullopt;
  }
  return record;
}

}  // namespace qzgfx::sprites
