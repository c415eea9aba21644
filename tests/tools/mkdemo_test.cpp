/*
 * Writes the demo game into a temporary folder and checks it from two sides: the archives are
 * parsed with the viewer's own readers into plain facts, and the viewer is run over the same
 * folder with scripted keys. The facts decide how many keys to press and what text or screen to
 * expect, so the scripts follow whatever shapes the archive holds. The fixture writes a new folder
 * before each test, which lets the archive walk put another archive in the place of the shapes.
 * The last two tests call the writer directly, for what it overwrites and what it reports when it
 * fails.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "archive/archive_index.h"
#include "archive/shape_frames.h"
#include "demo/demo_data.h"
#include "platform/input_file.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

using fixtures::GameFolder;
using fixtures::ViewerRun;

// A frame as the viewer's own readers find it in the file.
struct FrameFacts {
  FrameHeader header;
  // Counted on the same scale as the entry's start, because the last frame's end is taken as the
  // entry's start plus its size.
  FilePosition start = 0;
  // The size the frame table states, kept so that it can be compared with the distance to the next
  // frame.
  std::int32_t tableSize = 0;
  bool zeroLengthRepeat = false;
};

struct EntryFacts {
  // The entry's number in the archive, not its place in the list of shapes: with entry 0 empty,
  // the first shape has place 0 and index 1.
  int index = 0;
  FilePosition start = 0;
  std::int32_t size = 0;
  std::vector<FrameFacts> frames;
};

struct ArchiveFacts {
  // The count of entries is this plus one, so -1 stands for none and the loop over the entries
  // does not run.
  int lastEntryIndex = -1;
  std::vector<EntryFacts> shapes;  // the entries that hold a shape, in order
};

// Whether an RLE frame holds a repeat of length 0 (run byte 1), found by
// walking its rows the way the decoder reads them.
bool hasZeroLengthRepeat(InputFile& file, const FrameHeader& header, const RowStartTable& rows) {
  for (int row = 0; row < rows.rowCount; ++row) {
    file.seek(rows.starts[row]);
    // A row opens with the column its first run starts at.
    int column = file.readByte();
    // A run byte of 0 followed by a gap of 0 leaves the column where it is, so the width alone
    // would not end the loop in damaged data; the end of the file does.
    while (column < header.width && !file.pastEnd()) {
      const int runByte = file.readByte();
      if (runByte == 1) return true;
      // The low bit marks a repeat and the rest is the length: 7 is one byte repeated 3 times, 6
      // is 3 bytes that follow as they are. The skip therefore passes 1 byte for the first and 3
      // for the second.
      const bool repeat = runByte % 2 == 1;
      file.skip(repeat ? 1 : runByte / 2);
      column += runByte / 2;
      // The gap to the next run is there only while the row has room: at width 10, a start of 2
      // and a run of 3 reach column 5, and a gap byte follows; a run that reaches 10 has none, and
      // reading one would take a byte that is not this row's.
      if (column < header.width) column += file.readByte();
    }
  }
  return false;
}

// Collects the facts through the same functions the viewer reads with. A file that does not open
// is reported with EXPECT, because gtest's ASSERT can return only from a function without a
// result.
ArchiveFacts readFacts(const std::filesystem::path& path) {
  InputFile file;
  EXPECT_TRUE(file.open(path)) << path;
  const auto index = std::make_unique<ArchiveIndex>();
  // The two tables are reused for every entry and frame, so what a test needs later is copied into
  // the facts before the next read overwrites it.
  const auto frames = std::make_unique<ShapeFrameTable>();
  const auto rows = std::make_unique<RowStartTable>();
  ArchiveFacts facts;
  facts.lastEntryIndex = readArchiveIndex(file, *index);
  for (int entry = 0; entry <= facts.lastEntryIndex; ++entry) {
    // An empty entry has no frame table to read at its start.
    if (index->sizes[entry] < 1) continue;
    EntryFacts shape{entry, index->starts[entry], index->sizes[entry], {}};
    const std::int16_t count = readShapeFrameTable(file, shape.start, *frames);
    for (std::int16_t frame = 0; frame < count; ++frame) {
      FrameFacts found{{}, frames->starts[frame], frames->sizes[frame], false};
      readFrameHeader(file, *frames, count, frame, found.header, *rows);
      // The row starts are those of the frame whose header was read last, so its rows are walked
      // before the next header is read. The compression is tested first because the bytes of
      // another kind of frame, taken for runs, could show a repeat that is not there.
      found.zeroLengthRepeat = found.header.compression == static_cast<std::int16_t>(Compression::Rle) &&
                               hasZeroLengthRepeat(file, found.header, *rows);
      shape.frames.push_back(found);
    }
    facts.shapes.push_back(std::move(shape));
  }
  return facts;
}

// The status text expected on a shape's first frame: entry 1 of an archive whose last entry is 39,
// with 3 frames, gives "Type: 1/39  Frame: 0/2". The size is made an int before 1 is taken off, so
// that a shape without frames would give -1 and not a huge unsigned number.
std::string statusRow(const ArchiveFacts& facts, const EntryFacts& shape) {
  return "Type: " + std::to_string(shape.index) + "/" + std::to_string(facts.lastEntryIndex) + "  Frame: 0/" +
         std::to_string(static_cast<int>(shape.frames.size()) - 1);
}

// Every drawing of a frame repaints the view's interior and the two status
// rows in full; elsewhere a large frame may leave pixels behind.
bool sameRepaintedArea(const Display& a, const Display& b) {
  // Both corners belong to the rectangle, hence the <= in the loops.
  auto same = [&a, &b](int left, int top, int right, int bottom) {
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x)
        if (a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
  };
  // Left out are row 0, column 0 beside the view, and rows 182 and 183 between the view and the
  // status rows.
  return same(1, 1, 318, 181) && same(0, 184, kScreenWidth - 1, kScreenHeight - 1);
}

// One press goes to the next entry that holds a shape, passing over empty ones, so the scripts
// count presses in shapes and not in entry numbers.
const KeyPress kNextType = KeyPress::character(']');

// gtest makes a new fixture for every test, so an archive replaced in one test is not seen by the
// next.
class DemoFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ostringstream errors;
    // A fatal failure here keeps the test's body from running on a folder that is half written.
    ASSERT_TRUE(writeDemoGameFolder(folder.path(), errors)) << errors.str();
  }

  // Reads the file anew at every call, so a test that replaces the archive must do so before it
  // asks for the facts.
  ArchiveFacts shapes() const { return readFacts(folder.path() / "STATIC/QZSHAPES.FLX"); }

  GameFolder folder;
};

TEST_F(DemoFolderTest, StartsOnAPictureInEntryOneSinceEntryZeroIsEmpty) {
  const ArchiveFacts facts = shapes();
  ASSERT_FALSE(facts.shapes.empty());
  EXPECT_EQ(facts.shapes.front().index, 1);
  const ViewerRun run = runViewerIn(folder);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.trimmedText(24), statusRow(facts, facts.shapes.front()));
  // A drawn picture, not a block of one colour.
  std::set<int> colours;
  for (int y = 1; y <= 181; ++y)
    for (int x = 1; x <= 318; ++x) colours.insert(run.pixel(x, y));
  // The set holds palette entries, not shades; a blank view or a few flat areas would stay under
  // 16.
  EXPECT_GE(colours.size(), 16u);
}

TEST_F(DemoFolderTest, ShapesHoldEveryKindOfFrameTheViewerShows) {
  const ArchiveFacts facts = shapes();
  EXPECT_GE(facts.lastEntryIndex + 1, 40);
  auto allFrames = [](const EntryFacts& shape, const std::function<bool(const FrameFacts&)>& test) {
    // True for a shape without frames as well, which is one reason the tests below ask for more
    // than one frame first.
    return std::all_of(shape.frames.begin(), shape.frames.end(), test);
  };
  auto anyFrame = [](const EntryFacts& shape, const std::function<bool(const FrameFacts&)>& test) {
    return std::any_of(shape.frames.begin(), shape.frames.end(), test);
  };
  auto compressed = [](Compression compression) {
    // Captured by value, since the returned test is used after this call has ended and its
    // parameter is gone.
    return [compression](const FrameFacts& frame) {
      return frame.header.compression == static_cast<std::int16_t>(compression);
    };
  };
  struct Wanted {
    std::string what;
    std::function<bool(const EntryFacts&)> found;
  };
  // The tests capture the helpers above by reference, so the table is of use only inside this
  // function. Each condition has to be met by one shape, not by several together.
  const std::vector<Wanted> wanted = {
      {"a Normal shape with several frames",
       [&](const EntryFacts& s) { return s.frames.size() > 1 && allFrames(s, compressed(Compression::Normal)); }},
      {"an RLE shape with several frames",
       [&](const EntryFacts& s) { return s.frames.size() > 1 && allFrames(s, compressed(Compression::Rle)); }},
      {"a frame with a negative x offset",
       [&](const EntryFacts& s) { return anyFrame(s, [](const FrameFacts& f) { return f.header.xOffset < 0; }); }},
      {"a frame with a negative y offset",
       [&](const EntryFacts& s) { return anyFrame(s, [](const FrameFacts& f) { return f.header.yOffset < 0; }); }},
      {"a frame larger than the view area",
       [&](const EntryFacts& s) {
         // Both sides are tested on the same frame; a wide one and a tall one in the same shape
         // would not do.
         return anyFrame(s, [](const FrameFacts& f) { return f.header.width > 318 && f.header.height > 181; });
       }},
      {"an RLE repeat of length 0",
       [&](const EntryFacts& s) { return anyFrame(s, [](const FrameFacts& f) { return f.zeroLengthRepeat; }); }},
  };
  for (const Wanted& want : wanted)
    EXPECT_TRUE(std::any_of(facts.shapes.begin(), facts.shapes.end(), want.found)) << "missing " << want.what;

  // A difference over 2 means at least two empty entries in a row: shapes at 5 and 8 leave 6 and 7
  // empty, while 5 and 7 leave a single one, which does not count.
  const auto emptyRun =
      std::adjacent_find(facts.shapes.begin(), facts.shapes.end(),
                         [](const EntryFacts& a, const EntryFacts& b) { return b.index - a.index > 2; });
  EXPECT_NE(emptyRun, facts.shapes.end()) << "missing a run of empty entries between shapes";
}

TEST_F(DemoFolderTest, TheLargeShapeDrawsOverTheStatusRows) {
  const ArchiveFacts facts = shapes();
  const auto large = std::find_if(facts.shapes.begin(), facts.shapes.end(), [](const EntryFacts& shape) {
    // The first frame alone is looked at, because the script below changes the shape and never the
    // frame.
    return shape.frames.front().header.width > 318 && shape.frames.front().header.height > 181;
  });
  // Fatal, since the script's length is worked out from this position.
  ASSERT_NE(large, facts.shapes.end());
  // One press for each shape that comes before: the third shape takes two, and the first would
  // take an empty script.
  const KeyScript script(static_cast<std::size_t>(large - facts.shapes.begin()), {kNextType, 0});
  const ViewerRun run = runViewerIn(folder, script);
  EXPECT_EQ(run.exitStatus, 0);
  // The status text is drawn in colour 15 on 0 alone; the frame brings its
  // own colours, across at least a screen's width of the status rows.
  int framePixels = 0;
  for (int y = 184; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) framePixels += run.pixel(x, y) != 0 && run.pixel(x, y) != 15;
  EXPECT_GE(framePixels, kScreenWidth);
}

TEST_F(DemoFolderTest, PaletteGivesTheViewerItsKeyColours) {
  const ViewerRun run = runViewerIn(folder);
  const Palette& palette = run.screen().palette();
  // Three values lie together for each entry, so entry 15 is at 45, 46 and 47.
  auto component = [&palette](int entry, int which) { return static_cast<int>(palette[3 * entry + which]); };
  auto brightness = [&](int entry) { return component(entry, 0) + component(entry, 1) + component(entry, 2); };
  EXPECT_TRUE(std::all_of(palette.begin(), palette.end(), [](std::uint8_t value) { return value <= 63; }));
  // With no value above 63, as checked just before, the sum reaches 189 only when all three are at
  // their highest.
  EXPECT_EQ(brightness(15), 3 * 63) << "the frame lines and status text are white";
  EXPECT_LE(brightness(255), 30) << "the view starts on a dark background";
  EXPECT_GE(brightness(23) - brightness(255), 45) << "the save area's outline stands out from the background";
  EXPECT_GE(component(12, 0), 48) << "the emphasis colour is a bright red";
  // Compared with the stronger of the other two, so that a bright orange or pink does not pass:
  // 48, 24, 20 is red enough, 60, 40, 0 is not.
  EXPECT_GE(component(12, 0) - std::max(component(12, 1), component(12, 2)), 24);
}

// The viewer opens only STATIC\QZSHAPES.FLX, so the other archives are walked in its place.
class DemoArchiveWalkTest : public DemoFolderTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(DemoArchiveWalkTest, EveryFrameDecodesAndTheWalkWrapsRound) {
  // The copy comes before the facts are read and the viewer is run, so both see the archive under
  // test.
  folder.writeFile("STATIC/QZSHAPES.FLX", folder.readFile("STATIC/" + GetParam()));
  const ArchiveFacts facts = shapes();
  ASSERT_FALSE(facts.shapes.empty());
  KeyScript script;
  // One Right for each frame of the archive, so shapes of 3 and 2 frames give five, and then one
  // press of ] for each shape. Together they have to end on the first frame, or the screens
  // compared below differ.
  for (const EntryFacts& shape : facts.shapes) script.insert(script.end(), shape.frames.size(), {keys::right, 0});
  script.insert(script.end(), facts.shapes.size(), {kNextType, 0});
  const ViewerRun walk = runViewerIn(folder, script);
  EXPECT_EQ(walk.exitStatus, 0) << walk.trimmedText(1);
  // An exit status of 0 alone would not show that the viewer got through the whole script.
  EXPECT_TRUE(walk.platform->keysRanOut());
  // Back on the first frame, the screen is the one the viewer started with;
  // a frame at the shapes' origin may cover the status text, so screens are compared.
  const ViewerRun start = runViewerIn(folder);
  EXPECT_TRUE(sameRepaintedArea(walk.screen(), start.screen())) << walk.trimmedText(24);

  // Each frame's 16-bit size reaches exactly to where the next frame begins:
  // no frame outgrew what its size and row offsets can hold.
  for (const EntryFacts& shape : facts.shapes) {
    for (std::size_t i = 0; i < shape.frames.size(); ++i) {
      // The last frame has no next one and must end where its entry ends.
      const FilePosition end = i + 1 < shape.frames.size() ? shape.frames[i + 1].start : shape.start + shape.size;
      // A frame of 70000 bytes would leave 4464 in 16 bits and so no longer match the distance.
      EXPECT_EQ(shape.frames[i].tableSize, end - shape.frames[i].start) << "entry " << shape.index << " frame " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Archives, DemoArchiveWalkTest, ::testing::Values("QZSHAPES.FLX", "QZGUMPS.FLX", "QZFONTS.FLX"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // gtest allows no dot in a test's name, so QZSHAPES.FLX becomes
                           // QZSHAPES.
                           return info.param.substr(0, info.param.find('.'));
                         });

TEST(DemoFolderWriteTest, MakesTheFoldersAndOverwritesOldFiles) {
  GameFolder scratch;
  // Neither folder exists yet, so the writer has to make both levels and STATIC below them.
  const std::filesystem::path game = scratch.path() / "new" / "game";
  std::ostringstream errors;
  ASSERT_TRUE(writeDemoGameFolder(game, errors)) << errors.str();
  const std::vector<std::uint8_t> shapes = scratch.readFile("new/game/STATIC/QZSHAPES.FLX");
  EXPECT_FALSE(shapes.empty());
  for (const char* name : {"QZPAL.PAL", "QZGUMPS.FLX", "QZFONTS.FLX"})
    EXPECT_TRUE(std::filesystem::is_regular_file(game / "STATIC" / name)) << name;

  scratch.writeFile("new/game/STATIC/QZSHAPES.FLX", {1, 2, 3});
  ASSERT_TRUE(writeDemoGameFolder(game, errors)) << errors.str();
  // Equal to the first writing, which shows both that the old bytes are gone and that the writer
  // gives the same archive every time.
  EXPECT_EQ(scratch.readFile("new/game/STATIC/QZSHAPES.FLX"), shapes);
  // Both writings used this stream, so neither of them may have said anything.
  EXPECT_EQ(errors.str(), "");
}

TEST(DemoFolderWriteTest, ReportsWhatItCannotWrite) {
  struct Obstacle {
    std::string blocked;  // a path that is in the way of the folder or of a file
    bool asFolder;
  };
  // A file where the folder should be stops the writer at the start; a folder where a file should
  // be lets STATIC be made and stops that one file.
  for (const Obstacle& obstacle : {Obstacle{"STATIC", false}, Obstacle{"STATIC/QZFONTS.FLX", true}}) {
    GameFolder scratch;
    const std::filesystem::path game = scratch.path() / "game";
    if (obstacle.asFolder) {
      std::filesystem::create_directories(game / obstacle.blocked);
    } else {
      scratch.writeFile(std::filesystem::path("game") / obstacle.blocked, {0});
    }
    std::ostringstream errors;
    EXPECT_FALSE(writeDemoGameFolder(game, errors)) << obstacle.blocked;
    // The last part of the path is looked for. STATIC has no slash, so rfind gives npos, adding 1
    // wraps to 0 and the whole name is used; the other gives QZFONTS.FLX.
    EXPECT_NE(errors.str().find(obstacle.blocked.substr(obstacle.blocked.rfind('/') + 1)), std::string::npos)
        << errors.str();
  }
}

}  // namespace
}  // namespace qzgfx
