#include "export/batch_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cycle/startup.h"
#include "platform/headless/screen_text.h"
#include "support/export_support.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

using fixtures::batchSavingAs;
using fixtures::bmpPixelsTopDown;
using fixtures::cellHasColour;
using fixtures::countingShape;
using fixtures::GameFolder;
using fixtures::InFolder;
using fixtures::joined;
using fixtures::namesIn;
using fixtures::placingSaveArea;
using fixtures::pressing;
using fixtures::runSteps;
using fixtures::runViewerIn;
using fixtures::solidFrame;
using fixtures::testPalette;

const KeyPress kTag = KeyPress::character('t');
const KeyPress kNextType = KeyPress::character(']');
const KeyPress kPreviousType = KeyPress::character('[');

// The pixel of a whole-view image at screen point (x, y).
std::uint8_t imagePixel(const std::vector<std::uint8_t>& file, int x, int y) {
  return bmpPixelsTopDown(file)[(y - 1) * 318 + (x - 1)];
}

// Tags (1,0), (1,2) and (2,1), then frame 1 of entry 1 shown.
const KeyScript kThreeTags =
    pressing({kTag, keys::right, keys::right, kTag, kNextType, keys::right, kTag, kPreviousType, keys::right});

class BatchExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.writePalette(testPalette());
    // Frame f of a counting shape is f + 1 pixels of one colour at the origin (160, 158).
    folder.writeArchive("QZSHAPES.FLX",
                        {std::nullopt, countingShape(3, 40), countingShape(5, 50), countingShape(100, 100)});
    folder.writeArchive("QZGUMPS.FLX", {std::nullopt, countingShape(2, 90), countingShape(3, 70)});
  }

  GameFolder folder;
};

TEST_F(BatchExportTest, ThreeTagsAreWrittenInTagOrderAndTheShownImageComesBack) {
  const auto run = runViewerIn(folder, joined({kThreeTags, batchSavingAs("PIC")}));
  EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"PIC00.BMP", "PIC01.BMP", "PIC02.BMP", "STATIC"}));
  EXPECT_EQ(imagePixel(folder.readFile("PIC00.BMP"), 160, 158), 40);
  EXPECT_EQ(imagePixel(folder.readFile("PIC01.BMP"), 162, 158), 42);
  EXPECT_EQ(imagePixel(folder.readFile("PIC01.BMP"), 163, 158), 255);
  EXPECT_EQ(imagePixel(folder.readFile("PIC02.BMP"), 161, 158), 51);
  EXPECT_EQ(imagePixel(folder.readFile("PIC02.BMP"), 162, 158), 255);
  for (const char* name : {"PIC00.BMP", "PIC01.BMP", "PIC02.BMP"}) EXPECT_EQ(folder.readFile(name).size(), 58998u);
  EXPECT_EQ(run.platform->soundLog(), std::vector<std::string>{"37 1"});
  EXPECT_EQ(run.trimmedText(24), "Type: 1/3  Frame: 1/2");
  EXPECT_EQ(run.pixel(161, 158), 41);
  EXPECT_EQ(run.pixel(162, 158), 255);
}

// The viewer's cycle step by step, as the run loop goes through it, with
// row 24 as each image is written.
struct CycleTrace {
  std::vector<Step> steps;
  std::vector<std::string> rowAtEachWrite;
};

CycleTrace traceCycle(const GameFolder& folder, KeyScript script) {
  HeadlessPlatform platform(std::move(script));
  const auto viewer = std::make_unique<Viewer>(platform);
  const InFolder in(folder.path());
  CycleTrace trace;
  runSteps(*viewer, StartUp(*viewer), [&](Step step) {
    trace.steps.push_back(step);
    if (step == Step::BatchStep) trace.rowAtEachWrite.push_back(screenTextRow(viewer->display, 24));
    return true;
  });
  return trace;
}

// Tags of the loaded entry are drawn without loading it again; the progress
// text counts up to the total shown from the start.
TEST_F(BatchExportTest, TheBackEndHearsOfEachFileOfTheRunInTurn) {
  const auto run = runViewerIn(folder, joined({kThreeTags, batchSavingAs("PIC")}));
  EXPECT_EQ(run.platform->savedFiles(), (std::vector<std::filesystem::path>{"PIC00.BMP", "PIC01.BMP", "PIC02.BMP"}));
}

// The frames a batch run draws to write them are not the frames the user
// is shown: the back end hears of the one shown before and after the run.
TEST_F(BatchExportTest, TheBackEndHearsOfEachFrameShownButNotOfThoseTheRunDraws) {
  const auto run = runViewerIn(folder, joined({kThreeTags, batchSavingAs("PIC")}));
  const std::vector<std::pair<int, int>> stepped{{1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {1, 0}, {1, 1}};
  std::vector<std::pair<int, int>> expected = stepped;
  expected.emplace_back(1, 1);
  EXPECT_EQ(run.platform->framesShown(), expected);
}

TEST_F(BatchExportTest, TheRunLoadsAShapeOnlyWhenTheEntryChanges) {
  const CycleTrace trace = traceCycle(folder, joined({kThreeTags, batchSavingAs("PIC"), pressing({keys::up})}));
  // From the pass that read V to the next one.
  const auto firstWrite = std::find(trace.steps.begin(), trace.steps.end(), Step::BatchStep);
  ASSERT_NE(firstWrite, trace.steps.end());
  const auto start = std::find(std::make_reverse_iterator(firstWrite), trace.steps.rend(), Step::AwaitKey).base();
  const auto end = std::find(firstWrite, trace.steps.end(), Step::AwaitKey) + 1;
  EXPECT_EQ(std::vector<Step>(start, end),
            (std::vector<Step>{Step::DrawFrame, Step::BatchStep, Step::DrawFrame, Step::BatchStep, Step::LoadShape,
                               Step::DrawFrame, Step::BatchStep, Step::LoadShape, Step::DrawFrame, Step::AwaitKey}));
  const std::string blanks(27, ' ');
  EXPECT_EQ(trace.rowAtEachWrite,
            (std::vector<std::string>{"Writing 00/02" + blanks, "Writing 01/02" + blanks, "Writing 02/02" + blanks}));
}

TEST_F(BatchExportTest, AHundredTagsAreWrittenAsNumbers00To99) {
  const KeyScript hundred = [] {
    KeyScript script = pressing({kNextType, kNextType, kTag});
    for (int frame = 1; frame < 100; ++frame) script.insert(script.end(), {{keys::right, 0}, {kTag, 0}});
    return script;
  }();
  runViewerIn(folder, joined({placingSaveArea(150, 150, 170, 165), hundred, batchSavingAs("P")}));
  for (int number = 0; number < 100; ++number) {
    const std::string name =
        std::string("P") + static_cast<char>('0' + number / 10) + static_cast<char>('0' + number % 10) + ".BMP";
    const std::vector<std::uint8_t> pixels = bmpPixelsTopDown(folder.readFile(name));
    ASSERT_EQ(pixels.size(), 21u * 16u) << name;
    EXPECT_EQ(pixels[(158 - 150) * 21 + (160 - 150)], 100 + number) << name;
  }
  EXPECT_EQ(namesIn(folder.path()).size(), 101u);
}

TEST_F(BatchExportTest, AnEmptyAnswerWritesNothing) {
  const auto run = runViewerIn(folder, joined({pressing({kTag}), batchSavingAs("")}));
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"STATIC"});
  EXPECT_TRUE(run.platform->soundLog().empty());
  EXPECT_EQ(run.text(24), "Type: 1/3  Frame: 0/2          Tag:00/00");
}

TEST_F(BatchExportTest, VWithNoTagsOnlySoundsTheTone) {
  const auto before = runViewerIn(folder);
  const auto run = runViewerIn(folder, pressing({KeyPress::character('v')}));
  EXPECT_EQ(run.platform->soundLog(), std::vector<std::string>{"37 1"});
  EXPECT_EQ(run.screen().pixelRevision(), before.screen().pixelRevision());
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"STATIC"});
}

// After F a tag may name a frame the archive does not have: its file holds
// the empty view, so the numbers still match the tags.
TEST_F(BatchExportTest, EveryImageIsDrawnAsTheUserWouldSeeIt) {
  const KeyScript tags = pressing({kNextType, keys::end, kTag, kPreviousType, kTag});
  const KeyScript toGumps = pressing({KeyPress::character('f'), KeyPress::character('2')});
  const KeyScript linesAndBox = pressing({KeyPress::character('c'), KeyPress::character('a')});
  runViewerIn(folder, joined({tags, toGumps, linesAndBox, batchSavingAs("G")}));
  const std::vector<std::uint8_t> missing = bmpPixelsTopDown(folder.readFile("G00.BMP"));
  const std::vector<std::uint8_t> drawn = bmpPixelsTopDown(folder.readFile("G01.BMP"));
  for (int y = 1; y <= 181; ++y) {
    for (int x = 1; x <= 318; ++x) {
      const bool onBox = x == 1 || x == 318 || y == 1 || y == 181;
      const int view = onBox ? 23 : x == 2 || y == 2 ? 15 : 255;
      ASSERT_EQ(missing[(y - 1) * 318 + (x - 1)], view) << x << "," << y;
      // Frame 0 of gump 1 is one pixel at the origin (2, 2).
      ASSERT_EQ(drawn[(y - 1) * 318 + (x - 1)], x == 2 && y == 2 ? 90 : view) << x << "," << y;
    }
  }
}

// The run stops at the first file it cannot write, says which, and shows
// again the image shown when V was pressed.
TEST_F(BatchExportTest, ARunStopsAtAFileItCannotWrite) {
  std::filesystem::create_directory(folder.path() / "PIC02.BMP");
  const KeyScript fourTags = joined({kThreeTags, pressing({kNextType, keys::end, kTag, kPreviousType, keys::right})});
  const auto stopped = runViewerIn(folder, joined({fourTags, batchSavingAs("PIC")}));
  EXPECT_EQ(stopped.trimmedText(24), "Cannot write PIC02.BMP");
  EXPECT_TRUE(cellHasColour(stopped.screen(), 24, 1, 12));
  EXPECT_EQ(stopped.platform->soundLog(), std::vector<std::string>{"bell"});
  EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"PIC00.BMP", "PIC01.BMP", "PIC02.BMP", "STATIC"}));
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "PIC02.BMP"));
  // Closing the window there ends the program.
  EXPECT_EQ(stopped.platform->display().mode(), ScreenMode::Text);

  // The key that ends the message does nothing else: C shows no centre lines.
  const auto back = runViewerIn(folder, joined({fourTags, batchSavingAs("PIC"), pressing({KeyPress::character('c')})}));
  EXPECT_EQ(back.trimmedText(24), "Type: 1/3  Frame: 1/2");
  EXPECT_EQ(back.pixel(161, 158), 41);
  EXPECT_EQ(back.pixel(160, 5), 255);
}

// A frame of an unknown compression ends the program in the middle of a run;
// the files written before it stay and the capture file goes.
TEST_F(BatchExportTest, ARunEndedByAnUnknownCompressionLeavesNoCaptureFile) {
  EncodedFrame unknown = solidFrame(2, 2, 70);
  unknown.compression = 2;
  folder.writeArchive("QZGUMPS.FLX", {std::nullopt, countingShape(2, 90), EncodedShape{{unknown}}});
  const auto run =
      runViewerIn(folder, joined({pressing({kTag, kNextType, kTag, KeyPress::character('f'), KeyPress::character('2')}),
                                  batchSavingAs("G")}));
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.trimmedText(1), "Unknown compression type: 2");
  EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"G00.BMP", "STATIC"}));
}

}  // namespace
}  // namespace qzgfx
