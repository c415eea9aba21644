/*
 * Builds a Windows icon file in memory: a header, a directory with one entry for each picture,
 * then the PNG data in the same order. The header and directory are laid out first at their full
 * size, and the loop fills in an entry just before it appends that entry's picture.
 */
#include "icon_file.h"

#include "platform/little_endian.h"

namespace qzgfx {
namespace {

constexpr std::size_t kHeaderBytes = 6;
constexpr std::size_t kEntryBytes = 16;
constexpr std::uint32_t kIconType = 1;
constexpr int kLargestSide = 256;

}  // namespace

std::vector<std::uint8_t> iconFile(std::span<const IconImage> images) {
  std::size_t size = kHeaderBytes + kEntryBytes * images.size();
  for (const IconImage& image : images) size += image.png.size();
  // Zero-filled, so fields that are not written below stay 0.
  std::vector<std::uint8_t> file(kHeaderBytes + kEntryBytes * images.size());
  putUInt16(file, 2, kIconType);
  putUInt16(file, 4, static_cast<std::uint32_t>(images.size()));
  file.reserve(size);
  for (std::size_t i = 0; i < images.size(); ++i) {
    const IconImage& image = images[i];
    const std::size_t entry = kHeaderBytes + kEntryBytes * i;
    // A side of 256 does not fit the entry's byte and is written as 0.
    const auto side = static_cast<std::uint8_t>(image.side == kLargestSide ? 0 : image.side);
    file[entry] = side;
    file[entry + 1] = side;
    putUInt16(file, entry + 4, 1);   // colour planes
    putUInt16(file, entry + 6, 32);  // bits a pixel
    putUInt32(file, entry + 8, static_cast<std::uint32_t>(image.png.size()));
    // The file's present length is where this picture will start, so it must be read before the
    // insert. With two pictures the first starts at 6 + 2 * 16 = 38; if it has 100 bytes, the
    // second starts at 138.
    putUInt32(file, entry + 12, static_cast<std::uint32_t>(file.size()));
    file.insert(file.end(), image.png.begin(), image.png.end());
  }
  return file;
}

}  // namespace qzgfx
