/*
 * Drives the atlas command of the sprite tool from end to end and checks the PNG pages and JSON
 * files it leaves in the game folder. The fixture writes a palette and an archive in which six
 * listed frames come from only two records, so packing and listing can be told apart. A test
 * passes its options through one helper, then reads the results back and compares places, sizes
 * and pixel colours. The paging test replaces the archive with one of twelve frames, and the
 * refusal test checks status, message and the absence of output.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "sprites_fixture.h"
#include "support/export_support.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

using fixtures::GameFolder;
using fixtures::runSpritesIn;
using fixtures::SpritesRun;

// Both values are palette indices. They differ so that a colour read from the page tells which of
// the two pictures lies there.
constexpr int kMargined = 70;
constexpr int kSolid = 40;

// A 12x8 frame that draws only a 4x4 square at (3, 2), its origin at (6, 7).
EncodedFrame marginedFrame() {
  // The loops fill x 3 to 6 and y 2 to 5. The trimmed rectangle expected below, x 3, y 2, 4 wide
  // and 4 high, follows from these bounds and must change with them.
  FrameImage image(12, 8);
  for (int y = 2; y < 6; ++y)
    for (int x = 3; x < 7; ++x) image.at(x, y) = kMargined;
  return encodeFrame(image, Compression::Rle, 6, 7);
}

// A malformed file makes the parser throw, which GoogleTest reports as a failure of the running
// test.
nlohmann::json readJson(const std::filesystem::path& path) { return nlohmann::json::parse(fixtures::fileBytes(path)); }

// Entry 0: the margined frame, a solid 20x10 frame and the first again,
// sharing its record; entry 1 shares entry 0's shape.
class SpritesAtlasTest : public ::testing::Test {
 protected:
  // Order matters here: a frame or shape has to be added before it can be repeated or shared by
  // its index.
  void SetUp() override {
    game.writePalette(fixtures::distinctPalette());
    ArchiveBuilder archive(2);
    ShapeRecordBuilder shape(3);
    shape.addFrame(frameRecord(marginedFrame()));
    shape.addFrame(frameRecord(fixtures::solidFrame(20, 10, kSolid, Compression::Normal, 15, -5)));
    shape.repeatFrame(0);
    archive.addShape(0, shape.bytes());
    archive.shareShape(1, 0);
    game.writeFile("STATIC/QZSHAPES.FLX", archive.take());
  }

  // Relative paths among the options are resolved in the game folder, where the tool is run, so
  // "out/a.png" is looked for under game.path() afterwards.
  SpritesRun atlas(const std::vector<std::string>& options) const {
    std::vector<std::string> arguments = {"-q", "atlas"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return runSpritesIn(game.path(), arguments);
  }

  GameFolder game;
};

TEST_F(SpritesAtlasTest, ASharedRecordIsPackedOnceAndListedForEachFrameThatUsesIt) {
  std::filesystem::create_directory(game.path() / "out");
  const SpritesRun run = atlas({"--fps", "4", "out/a.png"});
  ASSERT_EQ(run.status, 0) << run.errors;
  // The exact list also shows that a single page keeps the name it was given, with no number
  // added.
  EXPECT_EQ(fixtures::namesIn(game.path() / "out"), (std::vector<std::string>{"a.json", "a.png"}));
  const nlohmann::json json = readJson(game.path() / "out/a.json");
  const nlohmann::json& frames = json["frames"];
  // Two entries of three frames give six names, although the archive holds only two different
  // records.
  ASSERT_EQ(frames.size(), 6u);

  // The margined frame trimmed to the square it draws, its pivot at the origin.
  const nlohmann::json& margined = frames["QZSHAPES/0000_00"];
  EXPECT_EQ(margined["frame"]["w"], 4);
  EXPECT_EQ(margined["frame"]["h"], 4);
  EXPECT_EQ(margined["trimmed"], true);
  EXPECT_EQ(margined["rotated"], false);
  EXPECT_EQ(margined["spriteSourceSize"], nlohmann::json({{"x", 3}, {"y", 2}, {"w", 4}, {"h", 4}}));
  EXPECT_EQ(margined["sourceSize"], nlohmann::json({{"w", 12}, {"h", 8}}));
  // The pivot is a fraction of the untrimmed 12x8 frame: 6/12 is 0.5 and 7/8 is 0.875. Taken from
  // the trimmed 4x4 square it would be another number.
  EXPECT_DOUBLE_EQ(margined["pivot"]["x"].get<double>(), 6.0 / 12);
  EXPECT_DOUBLE_EQ(margined["pivot"]["y"].get<double>(), 7.0 / 8);
  // Milliseconds for one frame at --fps 4: 1000 / 4 = 250.
  EXPECT_EQ(margined["duration"], 250);
  // An origin outside the picture gives a pivot outside 0..1.
  const nlohmann::json& solid = frames["QZSHAPES/0000_01"];
  EXPECT_EQ(solid["trimmed"], false);
  EXPECT_DOUBLE_EQ(solid["pivot"]["x"].get<double>(), 15.0 / 20);
  EXPECT_DOUBLE_EQ(solid["pivot"]["y"].get<double>(), -5.0 / 10);

  // Two records: every frame stands on one of two places of the page.
  for (const char* same : {"QZSHAPES/0000_02", "QZSHAPES/0001_00", "QZSHAPES/0001_02"})
    EXPECT_EQ(frames[same]["frame"], margined["frame"]) << same;
  EXPECT_EQ(frames["QZSHAPES/0001_01"]["frame"], solid["frame"]);
  EXPECT_NE(solid["frame"], margined["frame"]);
  // Both ends of a tag are included, and the indices run on across entries: 0 to 2 for the first,
  // 3 to 5 for the second.
  EXPECT_EQ(json["meta"]["frameTags"],
            nlohmann::json::parse(R"([{"name": "QZSHAPES/0000", "from": 0, "to": 2, "direction": "forward"},
                                      {"name": "QZSHAPES/0001", "from": 3, "to": 5, "direction": "forward"}])"));

  // The page holds each picture where its frame says, in the palette's colours.
  const auto page = fixtures::readRgbaPicture(game.path() / "out/a.png");
  ASSERT_TRUE(page);
  EXPECT_EQ(json["meta"]["size"], nlohmann::json({{"w", page->width}, {"h", page->height}}));
  EXPECT_EQ(json["meta"]["image"], "a.png");
  const auto colours = widenedPalette(fixtures::distinctPalette());
  // Reads the pixel at (dx, dy) inside a frame's place on the page. Pixels are four bytes each in
  // rows of page->width, so a frame at (2, 1) on a page 30 wide starts at byte 4 * (1 * 30 + 2) =
  // 128. The fourth byte is left out of the comparison.
  const auto colourAt = [&page](const nlohmann::json& frame, int dx, int dy) {
    const std::uint8_t* at =
        page->pixels.data() + 4 * ((frame["y"].get<int>() + dy) * page->width + frame["x"].get<int>() + dx);
    return RgbColour{at[0], at[1], at[2]};
  };
  // Opposite corners of the 4x4 square, so a picture shifted by one pixel in either direction
  // would miss one of them.
  for (const auto& [dx, dy] : {std::pair{0, 0}, {3, 3}}) {
    EXPECT_EQ(colourAt(margined["frame"], dx, dy), colours[kMargined]);
  }
  for (const auto& [dx, dy] : {std::pair{0, 0}, {19, 9}}) {
    EXPECT_EQ(colourAt(solid["frame"], dx, dy), colours[kSolid]);
  }
}

TEST_F(SpritesAtlasTest, FramesBeyondOnePageGoOnNumberedPagesWithinTheLargestSide) {
  // Twelve 14x14 frames in twelve entries: no more than four to a 32x32
  // page, as three in a row or a column take more than 32 pixels.
  constexpr int kEntries = 12;
  // These entries replace the archive from SetUp. Their colours run from 100 to 111, so no two
  // pictures are alike.
  std::vector<EncodedEntry> entries;
  entries.reserve(kEntries);
  for (int entry = 0; entry < kEntries; ++entry)
    entries.push_back(EncodedShape{{fixtures::solidFrame(14, 14, 100 + entry)}});
  game.writeFile("STATIC/QZSHAPES.FLX", buildArchive(entries).bytes);
  // With one pixel of padding two frames side by side take 14 + 1 + 14 = 29 pixels and fit in 32.
  // The array format puts each name in a "filename" field instead of a key.
  const SpritesRun run = atlas({"--format", "array", "--padding", "1", "--max-size", "32", "a.png"});
  ASSERT_EQ(run.status, 0) << run.errors;

  std::set<std::string> listed;
  int pages = 0;
  // Counts pages from 1 until a number is missing, so pages ends as the number found. A gap in the
  // numbering would end the loop early and leave the listed names short of twelve.
  for (; std::filesystem::exists(game.path() / ("a-" + std::to_string(pages + 1) + ".png")); ++pages) {
    const std::string stem = "a-" + std::to_string(pages + 1);
    const nlohmann::json json = readJson(game.path() / (stem + ".json"));
    const auto page = fixtures::readRgbaPicture(game.path() / (stem + ".png"));
    ASSERT_TRUE(page) << stem;
    EXPECT_LE(page->width, 32) << stem;
    EXPECT_LE(page->height, 32) << stem;
    EXPECT_EQ(json["meta"]["image"], stem + ".png");
    ASSERT_TRUE(json["frames"].is_array()) << stem;
    for (const nlohmann::json& frame : json["frames"]) {
      // insert gives false for a name already seen, so a frame listed twice fails here, on the
      // same page or on another.
      EXPECT_TRUE(listed.insert(frame["filename"].get<std::string>()).second) << frame["filename"];
      EXPECT_LE(frame["frame"]["x"].get<int>() + frame["frame"]["w"].get<int>(), page->width);
      EXPECT_LE(frame["frame"]["y"].get<int>() + frame["frame"]["h"].get<int>(), page->height);
    }
  }
  // Twelve frames at four to a page need at least three. The bound is not exact, as a looser
  // packing may take more pages.
  EXPECT_GE(pages, 3);
  EXPECT_EQ(listed.size(), static_cast<std::size_t>(kEntries));
  EXPECT_FALSE(std::filesystem::exists(game.path() / "a.png"));
  EXPECT_FALSE(std::filesystem::exists(game.path() / "a.json"));
}

TEST_F(SpritesAtlasTest, WhatCannotBePackedIsRefusedInOneLineAndNothingIsWritten) {
  struct Case {
    std::vector<std::string> options;
    int status;
    std::string reason;
  };
  // In the second case the frame would fit a 24x24 page at its own 20x10 size and is refused only
  // because it is doubled to 40x20. The last case is an argument error and has status 2, against 1
  // for frames that do not fit.
  const std::vector<Case> cases = {
      {{"--max-size", "16", "out/a.png"},
       1,
       "QZSHAPES/0000_01 is 20x10 pixels, larger than a page of 16x16 (--max-size); nothing written"},
      {{"--max-size", "24", "--scale", "2", "out/a.png"},
       1,
       "QZSHAPES/0000_01 is 40x20 pixels at --scale 2, larger than a page of 24x24 (--max-size); nothing written"},
      {{"out/a.json"},
       2,
       "atlas writes PNG pages with a JSON beside each; OUT.png must end in .png, not 'out/a.json'"}};
  for (const Case& refused : cases) {
    const SpritesRun run = atlas(refused.options);
    EXPECT_EQ(run.status, refused.status) << refused.reason;
    EXPECT_EQ(run.errors, "qzgfx-sprites: " + refused.reason + "\n");
    // The folder was not made beforehand, so this shows that a refusal does not even create it.
    EXPECT_FALSE(std::filesystem::exists(game.path() / "out")) << refused.reason;
  }
}

}  // namespace
}  // namespace qzgfx
