#pragma once

#include <array>
#include <optional>

#include "archive/archive_writer.h"
#include "archive/shape_frames.h"
#include "platform/input_file.h"

namespace qzgfx::sprites {

// A picture of a frame: the picture's column 0 is the frame's column left.
struct FramePicture {
  FrameImage image{0, 0};
  int left = 0;
};

// All that the viewer's decoder draws of a frame, of any size, as a picture:
// the colour of each pixel it draws, and FrameImage::kTransparent where it
// leaves the pixel alone. The picture covers the frame's own rectangle down
// to the rows the decoder draws (drawnRows, at most 200), widened to what a
// row draws outside it: the rest of a run that reaches past the width, and
// column -1, which a repeat of length 0 at column 0 colours. A frame of no
// width or no drawn rows gives an empty picture.
FramePicture captureFrame(InputFile& archive, const FrameHeader& header, const RowStartTable& rows);

int drawnRows(const FrameHeader& header, const RowStartTable& rows);

// The palette indices that pictures use, and whether any has gaps, for an
// index to stand for the gaps in a file of them.
struct PictureIndices {
  std::array<bool, kPaletteEntries> used{};
  bool gaps = false;

  void add(const FrameImage& picture);
  // The lowest index no picture uses, if there is one.
  std::optional<int> firstUnused() const;
  // How many palette entries a file of the pictures needs: up to the
  // highest index used, and the one for the gaps.
  int entriesNeeded(std::optional<int> gapIndex) const;
};

}  // namespace qzgfx::sprites
