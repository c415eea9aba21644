/*
 * Packs a manifest and its pictures into one run of bytes and takes them apart again, with a
 * marker line before each picture.
 */
#include "sprite_input.h"

#include <algorithm>
#include <string_view>

namespace qzgfx::fuzz {
namespace {

// A picture that holds these bytes itself would be split in two at them.
constexpr std::string_view kMarker = "\n--qzgfx-picture--\n";

}  // namespace

ImportInput splitImportInput(std::span<const std::uint8_t> bytes) {
  ImportInput input;
  auto part = bytes.begin();
  bool first = true;
  for (;;) {
    const auto marker = std::search(part, bytes.end(), kMarker.begin(), kMarker.end());
    if (first) {
      input.manifest.assign(part, marker);
      first = false;
    } else {
      input.pictures.emplace_back(part, marker);
    }
    // Bytes without a marker are all manifest; a marker at the very end still adds one empty
    // picture.
    if (marker == bytes.end()) return input;
    part = marker + static_cast<std::ptrdiff_t>(kMarker.size());
  }
}

std::vector<std::uint8_t> joinImportInput(const ImportInput& input) {
  std::vector<std::uint8_t> bytes(input.manifest.begin(), input.manifest.end());
  for (const std::vector<std::uint8_t>& picture : input.pictures) {
    bytes.insert(bytes.end(), kMarker.begin(), kMarker.end());
    bytes.insert(bytes.end(), picture.begin(), picture.end());
  }
  return bytes;
}

std::string pictureFileName(std::size_t place) { return std::to_string(place) + ".png"; }

}  // namespace qzgfx::fuzz
