#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "demo_art.h"
#include "demo_palette.h"
#include "odd_archive.h"
#include "sprites_fixture.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

using testing::distinctPalette;
using testing::fileBytes;
using testing::GameFolder;
using testing::runSpritesIn;
using testing::SpritesRun;

nlohmann::json readJson(const std::filesystem::path& path) {
  std::ifstream in(path);
  return nlohmann::json::parse(in);
}

class SpritesExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game.writePalette(distinctPalette());
    game.writeArchive("QZSHAPES.FLX", testing::oddEntries());
    game.writeArchive("QZGUMPS.FLX", {testing::countingShape(2, 30)});
    game.writeArchive("QZFONTS.FLX", {std::nullopt, testing::countingShape(1, 50)});
  }

  GameFolder game;
};

TEST_F(SpritesExportTest, EveryFrameOpensWithItsColoursAndGapsInAnotherPngReader) {
  ASSERT_EQ(runSpritesIn(game.path(), {"export", "--archive", "shapes"}).status, 0);
  const nlohmann::json manifest = readJson(game.path() / "sprites/QZSHAPES.json");
  const auto shapes = testing::oddShapes();
  const int entries[] = {1, 4};
  ASSERT_EQ(manifest["entries"].size(), 3u);  // and the entry with no frames
  for (int at = 0; at < 2; ++at) {
    const nlohmann::json& listed = manifest["entries"][at];
    ASSERT_EQ(listed["entry"], entries[at]);
    ASSERT_EQ(listed["frames"].size(), shapes[at].size());
    for (std::size_t frame = 0; frame < shapes[at].size(); ++frame) {
      SCOPED_TRACE("entry " + std::to_string(entries[at]) + " frame " + std::to_string(frame));
      const testing::OddFrame& odd = shapes[at][frame];
      const nlohmann::json& written = listed["frames"][frame];
      if (odd.frame.compression <= 1) {
        EXPECT_EQ(written["width"], odd.frame.width);
        EXPECT_EQ(written["height"], odd.frame.height);
        EXPECT_EQ(written["xOffset"], odd.frame.xOffset);
        EXPECT_EQ(written["yOffset"], odd.frame.yOffset);
      }
      if (!odd.picture) {
        EXPECT_TRUE(written["file"].is_null());
        continue;
      }
      const auto png = testing::readRgbaPicture(game.path() / "sprites" / written["file"].get<std::string>());
      ASSERT_TRUE(png);
      EXPECT_EQ(png->width, odd.frame.width);
      EXPECT_EQ(png->height, odd.frame.height);
      FrameImage expected = *odd.picture;
      expected.height = odd.frame.height;
      expected.pixels.resize(
          expected.pixels.size() + static_cast<std::size_t>(expected.width) * (odd.frame.height - odd.picture->height),
          FrameImage::kTransparent);
      EXPECT_TRUE(png->pixels == testing::rgbaOf(expected, distinctPalette()));
      EXPECT_EQ(png->indexed, written["format"] == "indexed");
    }
  }
  // Only the frame of every colour with gaps leaves no index for the gaps.
  EXPECT_EQ(manifest["entries"][0]["frames"][3]["format"], "rgba");
  EXPECT_EQ(manifest["entries"][0]["frames"][0]["compression"], "RLE");
  EXPECT_EQ(manifest["entries"][0]["frames"][2]["compression"], "Normal");
  EXPECT_EQ(manifest["entries"][1]["frames"][5]["compression"], 2);
  EXPECT_EQ(manifest["entries"][2], nlohmann::json({{"entry", 5}, {"frames", nlohmann::json::array()}}));
  EXPECT_EQ(manifest["entryCount"], 7);
  EXPECT_EQ(manifest["emptyEntries"], nlohmann::json({0, 2, 3, 6}));
}

}  // namespace
}  // namespace qzgfx
