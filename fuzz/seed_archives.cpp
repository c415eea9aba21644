/*
 * Builds the starting archives for the archive target in memory. Sound archives come from the demo
 * art, split by entry, and damaged ones are made either by encoding odd frames or by building a
 * sound archive and then overwriting or cutting its bytes. Seed names become file names in one
 * folder, so they must differ.
 */
#include <string>

#include "archive/archive_layout.h"
#include "demo/demo_art.h"
#include "platform/little_endian.h"
#include "seeds.h"
#include "support/game_folder.h"

namespace qzgfx::fuzz {
namespace {

using fixtures::countingShape;
using fixtures::everyKindOfFrame;
using fixtures::rowFrame;
using fixtures::solidFrame;

std::vector<std::uint8_t> archive(const std::vector<EncodedEntry>& entries) { return buildArchive(entries).bytes; }

// Each entry of a demo archive on its own, small enough for the fuzzer to
// change byte by byte.
void addDemoArchive(std::vector<Seed>& seeds, const std::string& name, const std::vector<EncodedEntry>& entries) {
  // The name keeps the entry's place in the demo archive, though it is entry 0 in its own. If
  // entries 0 and 2 are empty, the seeds are numbered 1, 3 and so on.
  for (std::size_t entry = 0; entry < entries.size(); ++entry) {
    if (entries[entry]) seeds.push_back({"demo-" + name + "-" + std::to_string(entry), archive({entries[entry]})});
  }
}

EncodedShape oneFrame(EncodedFrame frame) { return EncodedShape{{std::move(frame)}}; }

// Changes the stated size alone; the encoded rows remain those of the original picture, so the two
// disagree.
EncodedFrame withSize(EncodedFrame frame, int width, int height) {
  frame.width = static_cast<std::int16_t>(width);
  frame.height = static_cast<std::int16_t>(height);
  return frame;
}

// The damaged archives of the tests: the fuzzer starts where they stop.
std::vector<Seed> damagedArchives() {
  std::vector<Seed> seeds;
  seeds.push_back({"every-kind", archive({std::nullopt, everyKindOfFrame(), countingShape(3, 20)})});
  seeds.push_back({"empty-entries", archive({std::nullopt, countingShape(3, 20), std::nullopt, countingShape(1, 40)})});
  seeds.push_back({"no-entries", archive({std::nullopt, std::nullopt})});
  seeds.push_back({"many-frames", archive({countingShape(40, 1)})});

  std::vector<std::uint8_t> negativeCount = archive({countingShape(1, 40)});
  // 0xFFFF reads as -1 in a signed 16-bit count.
  putUInt16(negativeCount, kEntryCountOffset, 0xFFFF);
  seeds.push_back({"negative-entry-count", negativeCount});

  std::vector<std::uint8_t> outside = archive({countingShape(1, 40), countingShape(1, 41)});
  // The first two index rows get positions far beyond the data: as signed 32-bit numbers, -16 and
  // 2147483632, just under the highest value.
  putUInt32(outside, kEntryTableOffset, 0xFFFFFFF0);
  putUInt32(outside, kEntryTableOffset + kEntryRowBytes, 0x7FFFFFF0);
  seeds.push_back({"positions-outside", outside});

  const BuiltArchive noFrames = buildArchive({countingShape(2, 60), EncodedShape{}});
  std::vector<std::uint8_t> negativeFrames = noFrames.bytes;
  // The layout tells where the second entry begins, so its frame count, 0 when built, can be
  // overwritten with -2.
  putUInt16(negativeFrames, noFrames.layout.entries[1].offset + kFrameCountOffset, 0xFFFE);
  seeds.push_back({"negative-frame-count", negativeFrames});

  std::vector<std::uint8_t> cut = archive({oneFrame(rowFrame(Compression::Normal, 6, {0, 6, 1, 2, 3, 4, 5, 6}))});
  // Dropping bytes after building leaves the sizes in the index describing the whole archive.
  cut.resize(cut.size() - 3);
  seeds.push_back({"cut-short", cut});

  seeds.push_back({"tall", archive({oneFrame(solidFrame(10, 250, 70, Compression::Normal, 0, 198))})});
  seeds.push_back({"negative-width", archive({oneFrame(withSize(solidFrame(5, 3, 70), -5, 3))})});
  seeds.push_back({"negative-height", archive({oneFrame(withSize(solidFrame(5, 3, 70), 5, -3))})});
  seeds.push_back({"far-off-screen", archive({oneFrame(solidFrame(4, 4, 70, Compression::Rle, -32768, 32767))})});
  EncodedFrame unknown = solidFrame(3, 3, 70);
  // Set after encoding, so the pixel data is still that of a sound frame. The entry before it
  // gives the viewer frames to show first.
  unknown.compression = 2;
  seeds.push_back({"unknown-compression", archive({countingShape(2, 60), oneFrame(unknown)})});
  seeds.push_back(
      {"zero-runs", archive({oneFrame(rowFrame(Compression::Normal, 1, std::vector<std::uint8_t>(64, 0)))})});
  return seeds;
}

}  // namespace

std::vector<Seed> archiveSeeds() {
  std::vector<Seed> seeds = damagedArchives();
  addDemoArchive(seeds, "shapes", demo::demoShapes());
  addDemoArchive(seeds, "gumps", demo::demoGumps());
  addDemoArchive(seeds, "fonts", demo::demoFonts());
  return seeds;
}

}  // namespace qzgfx::fuzz
