#include "export/bmp_writer.h"

#include <gtest/gtest.h>
#if defined(__linux__)
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif
#if !defined(_WIN32)
#include <unistd.h>
#endif

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/utf8_paths.h"
#include "support/export_support.h"
#include "support/game_folder.h"
#include "viewer/capture_file.h"

namespace qzgfx {
namespace {

using fixtures::batchSavingAs;
using fixtures::bmpPixelsTopDown;
using fixtures::cellHasColour;
using fixtures::GameFolder;
using fixtures::InFolder;
using fixtures::joined;
using fixtures::namesIn;
using fixtures::patternFrame;
using fixtures::placingSaveArea;
using fixtures::pressing;
using fixtures::runViewerIn;
using fixtures::savingAs;
using fixtures::screenPixels;
using fixtures::testPalette;
using fixtures::typing;

std::uint32_t fieldAt(const std::vector<std::uint8_t>& file, std::size_t at, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | file[at + i];
  return value;
}

class BmpWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.writePalette(testPalette());
    // Many colours over most of the view, the background around them.
    folder.writeArchive("QZSHAPES.FLX", {EncodedShape{{patternFrame(280, 150, 140, 140)}}});
  }

  GameFolder folder;
};

struct SaveAreaCase {
  std::string name;
  int x1, y1, x2, y2;
  int padding;
  std::uint32_t fileSize;
};

void PrintTo(const SaveAreaCase& c, std::ostream* out) { *out << c.name; }

class BmpFiguresTest : public BmpWriterTest, public ::testing::WithParamInterface<SaveAreaCase> {};

// The header, the colour table in the game palette and every row, bottom row
// first, hold what the screen showed, padded with zeros to whole words.
TEST_P(BmpFiguresTest, TheFileHoldsTheAreaAsTheScreenShowsIt) {
  const SaveAreaCase& c = GetParam();
  const auto run = runViewerIn(folder, joined({placingSaveArea(c.x1, c.y1, c.x2, c.y2), savingAs("AREA")}));
  const std::vector<std::uint8_t> file = folder.readFile("AREA.BMP");
  ASSERT_EQ(file.size(), c.fileSize);
  const int width = c.x2 - c.x1 + 1;
  const int height = c.y2 - c.y1 + 1;
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(fieldAt(file, 2, 4), c.fileSize);
  EXPECT_EQ(fieldAt(file, 6, 4), 0u);
  EXPECT_EQ(fieldAt(file, 10, 4), 1078u);
  EXPECT_EQ(fieldAt(file, 14, 4), 40u);
  EXPECT_EQ(fieldAt(file, 18, 4), static_cast<std::uint32_t>(width));
  EXPECT_EQ(fieldAt(file, 22, 4), static_cast<std::uint32_t>(height));
  EXPECT_EQ(fieldAt(file, 26, 2), 1u);
  EXPECT_EQ(fieldAt(file, 28, 2), 8u);
  for (std::size_t at = 30; at < 54; ++at) EXPECT_EQ(file[at], 0) << "header byte " << at;

  const auto colours = widenedPalette(testPalette());
  for (int entry = 0; entry < kPaletteEntries; ++entry) {
    const std::size_t at = 54 + 4 * entry;
    ASSERT_EQ(std::vector<std::uint8_t>(file.begin() + at, file.begin() + at + 4),
              (std::vector<std::uint8_t>{colours[entry].blue, colours[entry].green, colours[entry].red, 0}))
        << "colour " << entry;
  }

  const int stride = width + c.padding;
  for (int row = 0; row < height; ++row) {
    const auto start = file.begin() + 1078 + row * stride;
    const int y = c.y2 - row;
    ASSERT_EQ(std::vector<std::uint8_t>(start, start + width), screenPixels(run.screen(), c.x1, y, c.x2, y))
        << "file row " << row;
    ASSERT_EQ(std::vector<std::uint8_t>(start + width, start + stride), std::vector<std::uint8_t>(c.padding, 0));
  }
  EXPECT_EQ(run.platform->soundLog(), (std::vector<std::string>{"37 1", "37 1"}));  // the area, then the file
  EXPECT_EQ(run.trimmedText(24), "Type: 0/0  Frame: 0/0");
}

INSTANTIATE_TEST_SUITE_P(Areas, BmpFiguresTest,
                         ::testing::Values(SaveAreaCase{"WholeView", 1, 1, 318, 181, 2, 58998},
                                           SaveAreaCase{"FourWide", 100, 50, 103, 60, 0, 4 * 11 + 1078},
                                           SaveAreaCase{"ThreeHundredSixteenWide", 2, 1, 317, 181, 0, 316 * 181 + 1078},
                                           SaveAreaCase{"FiveWide", 1, 1, 5, 3, 3, 8 * 3 + 1078},
                                           SaveAreaCase{"SixWide", 20, 17, 25, 18, 2, 8 * 2 + 1078},
                                           SaveAreaCase{"SevenWide", 296, 166, 302, 170, 1, 8 * 5 + 1078},
                                           SaveAreaCase{"OnePixel", 160, 100, 160, 100, 3, 1082}),
                         [](const ::testing::TestParamInfo<SaveAreaCase>& info) { return info.param.name; });

// The capture file is the region image as the screen's save left it, behind
// a marker and its length; the writer leaves it for its caller to delete.
TEST_F(BmpWriterTest, TheCaptureFileHoldsTheRegionImageTopRowFirst) {
  HeadlessPlatform platform;
  const auto viewer = std::make_unique<Viewer>(platform);
  Display& display = viewer->display;
  display.enterGraphicsMode();
  display.setPalette(testPalette());
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) display.plotPixel(x, y, (x * 7 + y * 13) % 256);

  for (const SaveArea area : {SaveArea{}, SaveArea{5, 7, 9, 8}}) {
    viewer->state.view.saveArea = area;
    const int width = area.x2 - area.x1 + 1;
    const int height = area.y2 - area.y1 + 1;
    const InFolder in(folder.path());
    ASSERT_EQ(writeBmpFile(*viewer, prepareBmpHeader(*viewer), "SEAM.BMP"), BmpWrite::Written);
    const std::vector<std::uint8_t> capture = folder.readFile("BMP-SAVE.TMP");
    ASSERT_EQ(capture.size(), 11u + width * height);
    EXPECT_EQ(capture[0], 0xFD);
    EXPECT_EQ(fieldAt(capture, 5, 2), static_cast<std::uint32_t>(width * height + 4));
    EXPECT_EQ(fieldAt(capture, 7, 2), static_cast<std::uint32_t>(width * 8));
    EXPECT_EQ(fieldAt(capture, 9, 2), static_cast<std::uint32_t>(height));
    EXPECT_EQ(std::vector<std::uint8_t>(capture.begin() + 11, capture.end()),
              screenPixels(display, area.x1, area.y1, area.x2, area.y2));
    EXPECT_EQ(bmpPixelsTopDown(folder.readFile("SEAM.BMP")), screenPixels(display, area.x1, area.y1, area.x2, area.y2));
    deleteCaptureFile();
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"SEAM.BMP", "STATIC"}));
  }
}

struct NameCase {
  std::string name;
  std::string typed;
  std::string fileName;
  bool windowsRefuses = false;  // a name with characters that Windows allows in no name
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

class BmpNameTest : public BmpWriterTest, public ::testing::WithParamInterface<NameCase> {};

// ".BMP" goes behind whatever was typed, and the name is taken literally:
// files whose names a pattern would match are left alone.
TEST_P(BmpNameTest, TheFileIsNamedAsTypedWithBmpAdded) {
  const NameCase& c = GetParam();
  std::filesystem::create_directory(folder.path() / "sub");
  folder.writeFile("PIC1.BMP", {1});
  folder.writeFile("PICX.BMP", {2});
  const auto run = runViewerIn(folder, savingAs(c.typed));
  EXPECT_EQ(folder.readFile("PIC1.BMP"), std::vector<std::uint8_t>{1});
  EXPECT_EQ(folder.readFile("PICX.BMP"), std::vector<std::uint8_t>{2});
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "BMP-SAVE.TMP"));
#if defined(_WIN32)
  if (c.windowsRefuses) {
    EXPECT_EQ(run.trimmedText(24), "Cannot write " + c.fileName);
    EXPECT_EQ(run.platform->soundLog(), std::vector<std::string>{"bell"});
    return;
  }
#endif
  EXPECT_EQ(folder.readFile(pathFromUtf8(c.fileName)).size(), 58998u);
  EXPECT_EQ(run.platform->soundLog(), std::vector<std::string>{"37 1"});
}

// The back end hears of the file by the name it was saved under, in the
// file system's letters, once it is complete.
TEST_P(BmpNameTest, TheBackEndHearsOfTheFileByItsName) {
  std::filesystem::create_directory(folder.path() / "sub");
  const auto run = runViewerIn(folder, savingAs(GetParam().typed));
#if defined(_WIN32)
  if (GetParam().windowsRefuses) {
    EXPECT_TRUE(run.platform->savedFiles().empty());
    return;
  }
#endif
  EXPECT_EQ(run.platform->savedFiles(), std::vector<std::filesystem::path>{pathFromUtf8(GetParam().fileName)});
}

INSTANTIATE_TEST_SUITE_P(Names, BmpNameTest,
                         ::testing::Values(NameCase{"Plain", "PIC", "PIC.BMP"},
                                           NameCase{"WithAnExtension", "A.BMP", "A.BMP.BMP"},
                                           NameCase{"WithPatternCharacters", "PIC?*", "PIC?*.BMP", true},
                                           NameCase{"InAFolder", "sub/pic", "sub/pic.BMP"},
                                           NameCase{"QuotedWithABlank", "\"two words\"", "two words.BMP"},
                                           NameCase{"AccentedLetters", "\x82t\x82", "\u00e9t\u00e9.BMP"},
                                           // Outside Windows' western code page.
                                           NameCase{"GreekLetters", "\xe0\xe2", "\u03b1\u0393.BMP"}),
                         [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.name; });

TEST_F(BmpWriterTest, SavingTwiceUnderOneNameLeavesOnlyTheSecondFile) {
  folder.writeFile("BMP-SAVE.TMP", {7, 7, 7});
  // The second save shows the centre lines.
  runViewerIn(folder, joined({savingAs("TWICE"), pressing({KeyPress::character('c')}), savingAs("TWICE")}));
  const std::vector<std::uint8_t> pixels = bmpPixelsTopDown(folder.readFile("TWICE.BMP"));
  EXPECT_EQ(pixels[(5 - 1) * 318 + (160 - 1)], 15);
  EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"STATIC", "TWICE.BMP"}));
}

// Each save is told, a second one under the same name too; one that could
// not be written is not.
TEST_F(BmpWriterTest, TheBackEndHearsOfEachSaveThatWasWritten) {
  const auto run = runViewerIn(
      folder, joined({savingAs("nowhere/pic"), pressing({keys::enter}), savingAs("TWICE"), savingAs("TWICE")}));
  EXPECT_EQ(run.platform->savedFiles(), (std::vector<std::filesystem::path>{"TWICE.BMP", "TWICE.BMP"}));
}

// The lines and the box are part of the picture, under the frame.
TEST_F(BmpWriterTest, TheImageHoldsTheCentreLinesAndTheSaveAreaBox) {
  const auto run = runViewerIn(folder, joined({pressing({KeyPress::character('C'), KeyPress::character('A')}),
                                               placingSaveArea(150, 10, 200, 40), savingAs("LINES")}));
  const std::vector<std::uint8_t> pixels = bmpPixelsTopDown(folder.readFile("LINES.BMP"));
  ASSERT_EQ(pixels.size(), 51u * 31u);
  for (int x = 0; x < 51; ++x) EXPECT_EQ(pixels[x], 23) << x;  // the top edge, above the frame
  EXPECT_EQ(pixels[2 * 51 + (160 - 150)], 15);                 // the vertical line at x = 160
  EXPECT_EQ(pixels, screenPixels(run.screen(), 150, 10, 200, 40));
}

TEST_F(BmpWriterTest, AnEmptyAnswerWritesNothing) {
  const auto run = runViewerIn(folder, savingAs(""));
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"STATIC"});
  EXPECT_TRUE(run.platform->soundLog().empty());
  EXPECT_EQ(run.trimmedText(24), "Type: 0/0  Frame: 0/0");
  EXPECT_EQ(run.trimmedText(25), "Size: 280x150" + std::string(16, ' ') + "F1 for help");
}

// Sets or clears a file's immutable flag; false where the file system has none.
bool setImmutable(const std::filesystem::path& path, bool on) {
#if defined(__linux__)
  const int descriptor = ::open(path.c_str(), O_RDONLY);
  if (descriptor < 0) return false;
  int flags = 0;
  bool done = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(descriptor);
  return done;
#else
  static_cast<void>(path);
  static_cast<void>(on);
  return false;
#endif
}

// Whether the tests run as root, whom a file's mode does not stop; Windows
// has no such user, and keeps everyone from writing a read-only file.
bool asRoot() {
#if defined(_WIN32)
  return false;
#else
  return ::geteuid() == 0;
#endif
}

// Root may write any file that only its mode protects; the immutable flag
// holds for root too, where the file system has it.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const std::filesystem::path& path) : path_(path) {
    using std::filesystem::perms;
    std::filesystem::permissions(path, perms::owner_read | perms::group_read | perms::others_read);
    immutable_ = asRoot() && setImmutable(path, true);
    readOnly_ = !asRoot() || immutable_;
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile() {
    if (immutable_) setImmutable(path_, false);
    using std::filesystem::perms;
    std::filesystem::permissions(path_,
                                 perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
  }
  bool readOnly() const { return readOnly_; }

 private:
  std::filesystem::path path_;
  bool immutable_ = false;
  bool readOnly_ = false;
};

enum class Obstacle { None = 0, MissingFolder = 1, FolderOfTheName = 2, ReadOnlyFile = 3, CaptureIsAFolder = 4 };

struct FailureCase {
  std::string name;
  Obstacle obstacle;
  std::string typed;
  std::string message;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class BmpFailureTest : public BmpWriterTest, public ::testing::WithParamInterface<FailureCase> {};

// A save that cannot be written says so and leaves every file as it was:
// no confirming tone, no half-written file and no temporary file.
TEST_P(BmpFailureTest, AFailedSaveSaysSoAndLeavesTheOldFile) {
  const FailureCase& c = GetParam();
  folder.writeFile("OLD.BMP", {1, 2, 3});
  std::unique_ptr<ReadOnlyFile> readOnly;
  if (c.obstacle == Obstacle::FolderOfTheName) std::filesystem::create_directory(folder.path() / "PIC.BMP");
  if (c.obstacle == Obstacle::CaptureIsAFolder) std::filesystem::create_directory(folder.path() / "BMP-SAVE.TMP");
  if (c.obstacle == Obstacle::ReadOnlyFile) {
    readOnly = std::make_unique<ReadOnlyFile>(folder.path() / "OLD.BMP");
    if (!readOnly->readOnly()) GTEST_SKIP() << "this file system cannot make a file read-only for root";
  }
  const std::vector<std::string> namesBefore = namesIn(folder.path());

  const auto shown = runViewerIn(folder, savingAs(c.typed));
  EXPECT_EQ(shown.trimmedText(24), c.message);
  EXPECT_EQ(shown.trimmedText(25), "");
  EXPECT_TRUE(cellHasColour(shown.screen(), 24, 1, 12));
  EXPECT_EQ(shown.platform->soundLog(), std::vector<std::string>{"bell"});
  EXPECT_EQ(namesIn(folder.path()), namesBefore);
  EXPECT_EQ(folder.readFile("OLD.BMP"), (std::vector<std::uint8_t>{1, 2, 3}));

  // The next key brings the status line back and does nothing else: C shows no centre lines.
  const auto after = runViewerIn(folder, joined({savingAs(c.typed), pressing({KeyPress::character('c')})}));
  EXPECT_EQ(after.trimmedText(24), "Type: 0/0  Frame: 0/0");
  EXPECT_EQ(after.pixel(160, 5), 255);
  EXPECT_TRUE(cellHasColour(after.screen(), 24, 1, 15));
}

// One character more than a file name may have, with ".BMP".
const std::string kLongName(252, 'L');

INSTANTIATE_TEST_SUITE_P(
    Failures, BmpFailureTest,
    ::testing::Values(
        FailureCase{"MissingFolder", Obstacle::MissingFolder, "nowhere/pic", "Cannot write nowhere/pic.BMP"},
        FailureCase{"AFolderOfTheName", Obstacle::FolderOfTheName, "PIC", "Cannot write PIC.BMP"},
        FailureCase{"ReadOnlyFile", Obstacle::ReadOnlyFile, "OLD", "Cannot write OLD.BMP"},
        FailureCase{"CaptureFileIsAFolder", Obstacle::CaptureIsAFolder, "PIC", "Cannot write BMP-SAVE.TMP"},
        FailureCase{"NameTooLongForTheFileSystem", Obstacle::None, kLongName,
                    "Cannot write " + kLongName.substr(0, 27)}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

}  // namespace
}  // namespace qzgfx
