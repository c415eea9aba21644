#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "sprites/progress.h"
#include "sprites/sprite_export.h"

namespace qzgfx::sprites {

// The JSON layouts that engines read: TexturePacker's hash (frames by
// name) and array (a list of named frames), and Aseprite's (frames by
// their number, with the tags and the origins as slices).
enum class AtlasLayout { Hash = 0, Array = 1, Aseprite = 2 };

inline constexpr std::array<std::string_view, 3> kAtlasLayoutNames = {"hash", "array", "aseprite"};

struct AtlasRequest {
  std::filesystem::path gameFolder;  // empty for the current folder
  std::vector<std::string> archives;
  std::optional<EntryRange> entries;  // all unless given
  std::filesystem::path output;       // OUT.png
  AtlasLayout layout = AtlasLayout::Hash;
  // Every frame of an entry in a cell of the union of its frames' places.
  bool uniform = false;
  // Pixels left between the pictures.
  int padding = 0;
  // The largest side of a page.
  int maxSize = 4096;
  int scale = 1;
  // Pages of palette indices, where some index is free for the gaps.
  bool indexed = false;
  double framesPerSecond = 8;
  int jobs = 1;
};

inline constexpr int kDefaultAtlasPageSide = 4096;
inline constexpr int kSmallestAtlasPageSide = 16;
inline constexpr int kLargestAtlasPageSide = 8192;
inline constexpr int kLargestAtlasPadding = 64;
inline constexpr int kLargestAtlasScale = 8;

// Packs the frames of the entries asked for into PNG pages with a JSON
// beside each that engines load: OUT.png and OUT.json where one page holds
// them all, else OUT-1.png and OUT-1.json, OUT-2.png, ...; each page holds
// whole entries where an entry fits on a page, a record that several
// frames share is packed once a page, and the pictures are trimmed to what
// they draw, their pivots set at their origins. Nothing is written where a
// frame is larger than a page, or where the range names no entry. Returns
// the exit status: 0, or 1 after a failure, which leaves none of the files
// it made.
int writeAtlas(const AtlasRequest& request, Progress& progress, std::ostream& errors);

}  // namespace qzgfx::sprites
