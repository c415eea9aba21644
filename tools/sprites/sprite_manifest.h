#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/palette.h"

namespace qzgfx {

// How an exported frame's picture is stored: palette indices, or RGBA for a
// frame that uses all 256 colours and has gaps, leaving no index free to
// stand for them.
enum class PictureFormat { Indexed = 0, Rgba = 1 };

struct ManifestFrame {
  // The picture's file, relative to the manifest; none for a frame of width
  // or height 0 or one that cannot be drawn.
  std::optional<std::string> file;
  // Taken from the picture when the manifest leaves them out.
  std::optional<int> width;
  std::optional<int> height;
  std::int16_t xOffset = 0;
  std::int16_t yOffset = 0;
  std::int16_t compression = 1;  // RLE unless the manifest says otherwise
  PictureFormat format = PictureFormat::Indexed;
};

struct ManifestEntry {
  int entry = 0;
  std::vector<ManifestFrame> frames;
};

// What an export wrote about one archive, and all that an import needs to
// build it again: the entry count, which entries are empty, the palette the
// pictures were made in, and every frame of the entries with data.
struct Manifest {
  std::string archive;
  int entryCount = 0;
  std::vector<int> emptyEntries;
  Palette palette{};
  std::vector<ManifestEntry> entries;
};

std::string manifestText(const Manifest& manifest);

// Reads a manifest, checking every value an import needs; the archive's name
// and each picture's format are left out, since a picture's own file says
// what kind it is. On failure says what is wrong, and where, in problem.
std::optional<Manifest> readManifest(std::string_view text, std::string& problem);

// "Normal" or "RLE", or the number of any other compression.
std::string compressionName(std::int16_t compression);

}  // namespace qzgfx
