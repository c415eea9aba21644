/*
 * Builds named archives whose rows, record offsets or entry count go beyond what a regular archive
 * holds, each paired with a palette. Rows are either written out byte by byte through frameOfRows
 * or encoded from a picture, and buildArchive lays out the shapes. Two of the builders then
 * overwrite bytes of the result, in places found from its layout or from fixed table offsets.
 * damagedArchives() gathers them in a fixed order.
 */
#include "support/damaged_archives.h"

#include "archive/archive_layout.h"
#include "archive/archive_writer.h"
#include "platform/little_endian.h"
#include "support/game_folder.h"

namespace qzgfx::fixtures {
namespace {

// The largest value of the 16-bit signed width and height fields.
constexpr int kWidest = 32767;

// Takes the rows as given and does not compare their number with the height, which lets
// tallFrames() claim 32767 rows and supply three. The offsets are half the width and the height
// capped at 150.
EncodedFrame frameOfRows(Compression compression, int width, int height, std::vector<std::vector<std::uint8_t>> rows) {
  EncodedFrame frame;
  frame.compression = static_cast<std::int16_t>(compression);
  frame.width = static_cast<std::int16_t>(width);
  frame.height = static_cast<std::int16_t>(height);
  frame.xOffset = static_cast<std::int16_t>(width / 2);
  frame.yOffset = static_cast<std::int16_t>(std::min(height, 150));
  frame.rows = std::move(rows);
  return frame;
}

// Appends count pixel bytes to the skip and length bytes in head, cycling through 50 colours: 255
// pixels from colour 20 run from 20 to 69 and start over.
std::vector<std::uint8_t> literal(std::vector<std::uint8_t> head, int count, int firstColour) {
  for (int at = 0; at < count; ++at) head.push_back(static_cast<std::uint8_t>(firstColour + at % 50));
  return head;
}

// Colours lie between 10 and 199, and about one pixel in nine is left as a new FrameImage has it.
// With seed 1, pixel (0,0) gets 1 + 10 = 11, while (1,1) gives 5 + 3 + 1 = 9 and is skipped.
FrameImage patterned(int width, int height, int seed) {
  FrameImage image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if ((x * 5 + y * 3 + seed) % 9 != 0) image.at(x, y) = (x + 3 * y + seed) % 190 + 10;
  return image;
}

DamagedArchive runsPastTheWidth() {
  // A Normal row is made of groups: a skip, a length and that many pixels. In the first frame {1,
  // 5, ...} fills columns 1 to 5 of a frame 4 wide.
  EncodedShape normal{{
      frameOfRows(Compression::Normal, 4, 1, {{1, 5, 10, 11, 12, 13, 14}}),
      // The longest run there is, from the last column: 254 pixels past the width.
      frameOfRows(Compression::Normal, 3, 2, {literal({2, 255}, 255, 20), {0, 2, 7, 8, 1}}),
  }};
  // In an Rle row the length byte is twice the run, plus one when a single colour is repeated. So
  // {4, 21, 9} repeats colour 9 ten times from column 4, reaching column 13 in a frame 5 wide, and
  // 254 stands for 127 separate pixels.
  EncodedShape rle{{
      frameOfRows(Compression::Rle, 5, 2, {{4, 21, 9}, {0, 2, 30, 0, 9, 31}}),
      frameOfRows(Compression::Rle, 2, 1, {literal({1, 254}, 127, 60)}),
      frameOfRows(Compression::Rle, 6, 3, {{0, 6, 40, 41, 42, 0, 8, 43, 44, 45, 46}, {5, 5, 47}, {6}}),
  }};
  return {"RunsPastTheWidth", buildArchive({normal, std::nullopt, rle}).bytes, distinctPalette()};
}

DamagedArchive zeroLengthRepeats() {
  // More groups that leave the column where it is than the decoder reads.
  std::vector<std::uint8_t> stillRow{0};
  // The row begins with one skip byte, so each turn adds a repeat of length 0 and the skip of 0
  // that opens the next group. The colours of groups 256 to 299 wrap round to 0 to 43.
  for (int group = 0; group < 300; ++group) stillRow.insert(stillRow.end(), {1, static_cast<std::uint8_t>(group), 0});
  // The column is still 0 here, where this last group puts one pixel of colour 9.
  stillRow.insert(stillRow.end(), {3, 9});
  EncodedShape shape{{
      frameOfRows(Compression::Rle, 3, 1, {{0, 1, 99, 1, 4, 1, 2}}),
      frameOfRows(Compression::Rle, 4, 2, {{0, 1, 50, 0, 2, 60, 0, 6, 61, 62, 63}, {0, 1, 51, 4}}),
      frameOfRows(Compression::Rle, 6, 1, {{3, 1, 70, 2, 3, 71}}),
      frameOfRows(Compression::Rle, 2, 2, {stillRow, {0, 1, 80, 0, 1, 81, 0, 3, 82}}),
  }};
  return {"ZeroLengthRepeats", buildArchive({shape}).bytes, distinctPalette()};
}

// A row of the widest frame: one pixel, then skips to the width, or to its
// last column and a run of 8 pixels from there.
std::vector<std::uint8_t> widestRow(Compression compression, int colour, bool pastTheWidth = false) {
  std::vector<std::uint8_t> row{0, compression == Compression::Rle ? std::uint8_t{3} : std::uint8_t{1},
                                static_cast<std::uint8_t>(colour)};
  const int end = pastTheWidth ? kWidest - 1 : kWidest;
  // One byte skips at most 255 columns. From column 1 to 32767 that takes 128 skips of 255 and one
  // of 126.
  for (int column = 1; column < end;) {
    const int skip = std::min(255, end - column);
    row.push_back(static_cast<std::uint8_t>(skip));
    column += skip;
    // Two skips cannot stand side by side; a run of length 0 has to separate them.
    if (column < end) row.push_back(0);
  }
  if (pastTheWidth) {
    // Both bytes mean 8 pixels, as Rle doubles the length. They cover columns 32766 to 32773,
    // seven of them past the width.
    row.push_back(compression == Compression::Rle ? std::uint8_t{16} : std::uint8_t{8});
    row = literal(std::move(row), 8, colour);
  }
  return row;
}

DamagedArchive tallFrames() {
  EncodedShape shape{{
      encodeFrame(patterned(10, 250, 1), Compression::Rle, 5, 240),
      frameOfRows(Compression::Normal, kWidest, 4,
                  {widestRow(Compression::Normal, 30), widestRow(Compression::Normal, 31),
                   widestRow(Compression::Normal, 32), widestRow(Compression::Normal, 33)}),
      // Of the 200 row offsets the viewer reads, all but three come from the bytes that follow.
      frameOfRows(Compression::Rle, 12, kWidest, {{0, 25, 90}, {2, 7, 91, 6}, {12}}),
  }};
  // The first frame here has the largest width and height at once but supplies two rows, so its
  // further row offsets are also read from bytes that follow.
  EncodedShape widestAndTallest{
      {frameOfRows(Compression::Rle, kWidest, kWidest,
                   {widestRow(Compression::Rle, 40), widestRow(Compression::Rle, 41)}),
       frameOfRows(Compression::Normal, kWidest, 2,
                   {widestRow(Compression::Normal, 42, true), widestRow(Compression::Normal, 43)})}};
  return {"TallFrames", buildArchive({shape, widestAndTallest}).bytes, distinctPalette()};
}

DamagedArchive sharedRecords() {
  EncodedShape own{{encodeFrame(patterned(9, 7, 2), Compression::Rle, 4, 6)}};
  EncodedShape five{{encodeFrame(patterned(6, 5, 3), Compression::Normal, 3, 4), solidFrame(2, 2, 12),
                     solidFrame(3, 3, 13), solidFrame(4, 4, 14), solidFrame(5, 5, 15)}};
  // The layout describes the archive before patching; the offsets used below are taken from it.
  const BuiltArchive built = buildArchive({own, five, std::nullopt, std::nullopt, countingShape(1, 70)});
  std::vector<std::uint8_t> bytes = built.bytes;
  // Every frame of entry 1 points at its first frame's record.
  const std::size_t shape = built.layout.entries[1].offset;
  for (std::size_t frame = 1; frame < 5; ++frame)
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(shape + kFrameTableOffset), kFrameRowBytes,
                bytes.begin() + static_cast<std::ptrdiff_t>(shape + kFrameTableOffset + kFrameRowBytes * frame));
  // Entries 2 and 3 are entry 1 again.
  for (std::size_t entry : {2, 3})
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(kEntryTableOffset + kEntryRowBytes), kEntryRowBytes,
                bytes.begin() + static_cast<std::ptrdiff_t>(kEntryTableOffset + kEntryRowBytes * entry));
  // Entry 0's frame points on into entry 1's record: shapes may share frames as well.
  const std::size_t ownShape = built.layout.entries[0].offset;
  // A frame's offset counts from the start of its own shape, so the distance between the two
  // shapes is added. With shapes at 100 and 300 and a frame at 40 in the second, reach would be
  // 240.
  const std::uint32_t reach = static_cast<std::uint32_t>(shape + built.layout.entries[1].frameOffsets[0] - ownShape);
  // The offset is written low byte first into three bytes, 0x1234 as 34 12 00, so reach has to
  // stay below 2 to the 24th.
  bytes[ownShape + kFrameTableOffset] = static_cast<std::uint8_t>(reach & 0xFF);
  bytes[ownShape + kFrameTableOffset + 1] = static_cast<std::uint8_t>((reach >> 8) & 0xFF);
  bytes[ownShape + kFrameTableOffset + 2] = static_cast<std::uint8_t>(reach >> 16);
  // The two bytes at kFrameSizeOffset are copied as well, so that they match the record now
  // pointed at.
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(shape + kFrameTableOffset + kFrameSizeOffset), 2,
              bytes.begin() + static_cast<std::ptrdiff_t>(ownShape + kFrameTableOffset + kFrameSizeOffset));
  return {"SharedRecords", bytes, distinctPalette()};
}

DamagedArchive allColoursUnderARepeatingPalette() {
  FrameImage everyColour(32, 9);
  // 32 by 9 gives 288 places for 256 colours. Index 255 lands at (31,7), and the last row stays
  // unpainted.
  for (int index = 0; index < 256; ++index) everyColour.at(index % 32, index / 32) = index;
  // Entries 10 and 210 show one colour; the indexed picture keeps them apart.
  FrameImage twins(4, 2);
  // 255 and 55 are a second such pair, next to transparent pixels.
  twins.pixels = {10, 210, 210, 10, FrameImage::kTransparent, 255, 55, FrameImage::kTransparent};
  EncodedShape shape{
      {encodeFrame(everyColour, Compression::Rle, 16, 8), encodeFrame(twins, Compression::Normal, 2, 1)}};
  return {"AllColoursUnderARepeatingPalette", buildArchive({shape}).bytes, repeatingPalette()};
}

DamagedArchive raisedEntryCount() {
  EncodedShape pictures;
  // Widths grow from 8 to 41 and heights from 6 to 17, with even seeds in Rle and odd ones in
  // Normal.
  for (int seed = 0; seed < 12; ++seed)
    pictures.frames.push_back(encodeFrame(patterned(8 + seed * 3, 6 + seed, seed),
                                          seed % 2 == 0 ? Compression::Rle : Compression::Normal, seed, seed));
  std::vector<std::uint8_t> bytes =
      buildArchive({everyKindOfFrame(), pictures, countingShape(30, 100), std::nullopt, pictures}).bytes;
  // The table now runs on into the shapes, whose bytes it reads as entries.
  putUInt16(bytes, kEntryCountOffset, 400);
  return {"RaisedEntryCount", bytes, distinctPalette()};
}

}  // namespace

Palette distinctPalette() {
  Palette palette{};
  // The first two components already tell entries apart: one counts from 0 to 63, the other steps
  // by 20 for each block of 64. Entry 130 becomes 2, 40, 10.
  for (int entry = 0; entry < kPaletteEntries; ++entry) {
    palette[3 * entry] = static_cast<std::uint8_t>(entry % 64);
    palette[3 * entry + 1] = static_cast<std::uint8_t>(entry / 64 * 20);
    palette[3 * entry + 2] = static_cast<std::uint8_t>((entry * 5) % 64);
  }
  return palette;
}

// Entry 210, for example, takes the three bytes of entry 10.
Palette repeatingPalette() {
  Palette palette = distinctPalette();
  for (int entry = 200; entry < kPaletteEntries; ++entry)
    std::copy_n(palette.begin() + 3 * (entry - 200), 3, palette.begin() + 3 * entry);
  return palette;
}

std::vector<DamagedArchive> damagedArchives() {
  return {runsPastTheWidth(), zeroLengthRepeats(), tallFrames(), sharedRecords(), allColoursUnderARepeatingPalette(),
          raisedEntryCount()};
}

}  // namespace qzgfx::fixtures
