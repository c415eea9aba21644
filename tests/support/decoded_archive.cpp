/*
 * Reads an archive through ArchiveReader and draws each frame of known compression on a canvas of
 * its own, then lists the pixels found there. The reader holds a current position: loadShape picks
 * the entry, loadFrame the frame, and header() and rows() then describe that frame, so the calls
 * must keep this order.
 */
#include "support/decoded_archive.h"

#include <algorithm>

#include "archive/archive_reader.h"
#include "archive/frame_canvas.h"
#include "archive/frame_decoder.h"

namespace qzgfx::fixtures {

DecodedArchive decodeArchive(const std::filesystem::path& path) {
  ArchiveReader reader;
  // An archive that does not open gives an empty list, just like one with no entries.
  if (!reader.open(path)) return {};
  DecodedArchive decoded(reader.entryCount());
  for (int entry = 0; entry < reader.entryCount(); ++entry) {
    if (reader.isEmpty(entry)) continue;
    // emplace() marks the entry as present even if its shape has no frames; skipped entries stay
    // without a value.
    std::vector<DecodedFrame>& frames = decoded[entry].emplace();
    const int frameCount = reader.loadShape(entry);
    for (int frame = 0; frame < frameCount; ++frame) {
      const bool unknown = reader.loadFrame(frame) == FrameHeaderRead::UnknownCompression;
      const FrameHeader& header = reader.header();
      DecodedFrame& decodedFrame = frames.emplace_back();
      decodedFrame.unknownCompression = unknown;
      decodedFrame.compression = header.compression;
      // Only the compression is kept for such a frame; its size and offsets stay 0.
      if (unknown) continue;
      // A canvas as wide as a row can draw, so that nothing the decoder draws is lost.
      FrameCanvas canvas(std::max<int>(header.width, 0) - kFirstDrawnColumn + kMostColumnsPastTheWidth,
                         std::clamp<int>(header.height, 0, reader.rows().rowCount), kFirstDrawnColumn);
      decodeFrame(reader.file(), header, reader.rows(), 0, 0, canvas);
      // Column 0 of the picture is the frame's column kFirstDrawnColumn, which is added back
      // below.
      const FrameImage picture = canvas.picture();
      decodedFrame.width = header.width;
      decodedFrame.height = header.height;
      decodedFrame.xOffset = header.xOffset;
      decodedFrame.yOffset = header.yOffset;
      for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
          if (picture.at(x, y) != FrameImage::kTransparent)
            decodedFrame.drawn.push_back({x + kFirstDrawnColumn, y, picture.at(x, y)});
    }
  }
  return decoded;
}

}  // namespace qzgfx::fixtures
