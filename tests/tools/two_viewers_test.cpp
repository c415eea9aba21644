#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/export_support.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

using fixtures::ChildProcess;
using fixtures::Command;
using fixtures::GameFolder;

constexpr int kFrames = 30;
constexpr auto kRunLimit = std::chrono::seconds(60);

// The keys of a viewer that tags every frame and saves them all with V,
// then saves the screen with S a few times more.
std::vector<std::string> savingKeys(const std::string& name) {
  std::vector<std::string> keys;
  for (int frame = 0; frame < kFrames; ++frame) keys.insert(keys.end(), {"T", "Right"});
  keys.insert(keys.end(), {"V", "type:" + name, "Enter"});
  for (int save = 0; save < 10; ++save) keys.insert(keys.end(), {"S", "type:" + name + std::to_string(save), "Enter"});
  return keys;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Two viewers started in one folder share its capture file; each waits for
// the other's save to finish, and every save of both succeeds.
TEST(TwoViewersTest, BothViewersSavesInOneFolderSucceed) {
  GameFolder folder;
  folder.writePalette(fixtures::testPalette());
  EncodedShape shape;
  for (int frame = 0; frame < kFrames; ++frame) shape.frames.push_back(fixtures::patternFrame(300, 170, 150, 150));
  folder.writeArchive("QZSHAPES.FLX", {shape});

  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<std::unique_ptr<ChildProcess>> viewers;
    for (const std::string name : {"A", "B"}) {
      std::vector<std::string> arguments{"--tones", name + ".tones"};
      const std::vector<std::string> keys = savingKeys(name);
      arguments.insert(arguments.end(), keys.begin(), keys.end());
      viewers.push_back(std::make_unique<ChildProcess>(Command{QZGFX_REPLAY_BINARY, arguments, folder.path()}));
    }
    for (const auto& viewer : viewers) EXPECT_EQ(viewer->exitStatus(kRunLimit), 0);
    for (const std::string name : {"A", "B"}) {
      // The batch's tone, then one for each S save; a failed save would ring the bell.
      EXPECT_EQ(linesOf(fixtures::readText(folder.path() / (name + ".tones"))), std::vector<std::string>(11, "37 1"))
          << name;
      EXPECT_EQ(folder.readFile(name + "29.BMP"), folder.readFile(name + "00.BMP")) << name;
      EXPECT_EQ(folder.readFile(name + "9.BMP").size(), 58998u) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "BMP-SAVE.TMP"));
  }
}

}  // namespace
}  // namespace qzgfx
