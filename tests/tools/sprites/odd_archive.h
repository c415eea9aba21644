#pragma once

#include <optional>
#include <vector>

#include "archive/archive_writer.h"

namespace qzgfx::fixtures {

// A frame of the odd archive with the picture the viewer draws inside its
// rectangle, where the frame has one.
struct OddFrame {
  EncodedFrame frame;
  std::optional<FrameImage> picture;
};

// An archive of what game archives may hold beyond plain pictures: empty
// entries at the start, in a run and at the end, an entry with no frames,
// negative offsets, frames wider and taller than the screen, runs past the
// width, repeats of length 0, frames of no width or height, one with an
// unknown compression, a frame of all 256 colours with gaps, one with no
// gaps and one that is all gaps. Entries 1 and 4 hold the frames.
std::vector<std::vector<OddFrame>> oddShapes();
std::vector<EncodedEntry> oddEntries();

}  // namespace qzgfx::fixtures
