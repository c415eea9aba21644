/*
 * Gives a test a temporary game folder, fills it with palettes, archives and other files, and runs
 * the viewer there on a prepared key script. A GameFolder owns its folder from constructor to
 * destructor. runViewerIn makes it the current folder for the length of one run and returns a
 * ViewerRun, whose platform still holds the screen that the text methods read. The current folder
 * belongs to the whole process, so runs on several threads must not overlap.
 */
#include "support/game_folder.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <stdexcept>

#include "platform/cp437.h"
#include "platform/headless/screen_text.h"
#include "platform/output_file.h"
#include "platform/program.h"

namespace qzgfx::fixtures {

namespace {

constexpr int kFolderTries = 100;

}  // namespace

// The generator is shared between threads, so the lock guards each draw from it. The name is not
// reserved: a caller that needs it alone has to create it in a way that fails if it exists.
std::filesystem::path temporaryName(std::string_view prefix) {
  static std::mt19937_64 names{std::random_device{}()};
  static std::mutex namesLock;
  for (;;) {
    std::uint64_t number = 0;
    {
      const std::lock_guard lock(namesLock);
      number = names();
    }
    std::filesystem::path name =
        std::filesystem::temp_directory_path() / (std::string(prefix) + std::to_string(number));
    std::error_code error;
    // symlink_status looks at a link itself, so a link that leads nowhere still counts as a name
    // in use.
    if (!std::filesystem::exists(std::filesystem::symlink_status(name, error))) return name;
  }
}

// Writes a file under a lower-case name and looks for it in upper case; finding it means the
// folder ignores case. If the probe cannot be written, the answer is true.
bool keepsCaseApart(const std::filesystem::path& folder) {
  const std::filesystem::path lower = folder / "case-probe";
  const std::filesystem::path upper = folder / "CASE-PROBE";
  if (!writeWholeFile(lower, std::vector<std::uint8_t>{1}, StreamTarget::Refused)) return true;
  std::error_code error;
  const bool apart = !std::filesystem::exists(upper, error);
  std::filesystem::remove(lower, error);
  return apart;
}

GameFolder::GameFolder() {
  // Made where nothing stood, so that two tests never share a folder.
  for (int attempt = 0; attempt < kFolderTries && path_.empty(); ++attempt) {
    std::filesystem::path name = temporaryName("qzgfx-test-");
    std::error_code error;
    // create_directory gives false when the name has been taken since it was drawn, and the loop
    // then tries another.
    if (std::filesystem::create_directory(name, error)) path_ = std::move(name);
  }
  if (path_.empty()) throw std::runtime_error("cannot make a temporary folder");
  std::filesystem::create_directory(path_ / "STATIC");
}

GameFolder::~GameFolder() {
  // The error is collected and dropped, because a destructor must not throw.
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

void GameFolder::writePalette(const Palette& palette) { writeFile("STATIC/QZPAL.PAL", buildPaletteFile(palette)); }

// The layout returned tells where the entries and frames lie in the file just written.
ArchiveLayout GameFolder::writeArchive(std::string_view fileName, const std::vector<EncodedEntry>& entries) {
  BuiltArchive built = buildArchive(entries);
  writeFile(std::filesystem::path("STATIC") / fileName, built.bytes);
  return built.layout;
}

void GameFolder::writeFile(const std::filesystem::path& relative, const std::vector<std::uint8_t>& bytes) {
  // Missing parent folders are made first, so a test can name a nested path directly.
  std::filesystem::create_directories((path_ / relative).parent_path());
  if (!writeWholeFile(path_ / relative, bytes, StreamTarget::Refused))
    throw std::runtime_error("cannot write " + relative.string());
}

// A file that is missing or cannot be opened reads as empty.
std::vector<std::uint8_t> GameFolder::readFile(const std::filesystem::path& relative) const {
  std::ifstream in(path_ / relative, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The current folder is noted before the change, so that the destructor can go back to it.
InFolder::InFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(folder);
}

InFolder::~InFolder() {
  std::error_code error;
  std::filesystem::current_path(previous_, error);
}

Palette testPalette() {
  Palette palette{};
  // Components stay below 64 and repeat every 64 entries: entry 100 gets 36, 44, 60, and so does
  // entry 36. Tests that need distinct colours have distinctPalette().
  for (int entry = 0; entry < kPaletteEntries; ++entry) {
    palette[3 * entry] = static_cast<std::uint8_t>(entry % 64);
    palette[3 * entry + 1] = static_cast<std::uint8_t>((entry * 3) % 64);
    palette[3 * entry + 2] = static_cast<std::uint8_t>((entry * 7) % 64);
  }
  return palette;
}

KeyScript pressing(std::initializer_list<KeyPress> keys) {
  KeyScript script;
  for (const KeyPress key : keys) script.push_back({key, 0});
  return script;
}

KeyScript typing(std::string_view text) {
  KeyScript script;
  // The cast keeps characters above 127 from turning negative where char is signed.
  for (const char character : text) script.push_back({KeyPress::character(static_cast<std::uint8_t>(character)), 0});
  return script;
}

KeyScript joined(std::initializer_list<KeyScript> parts) {
  KeyScript script;
  for (const KeyScript& part : parts) script.insert(script.end(), part.begin(), part.end());
  return script;
}

KeyScript idling(std::int64_t polls) { return {{KeyPress{}, polls}}; }

std::string ViewerRun::text(int row) const { return screenTextRow(screen(), row); }

std::string ViewerRun::textAt(int row, int column, int length) const {
  std::string text;
  for (int at = column; at < column + length; ++at) {
    const auto code = readGraphicsCell(screen(), row, at);
    // A cell that matches no character becomes U+FFFD, so the text keeps one character per cell.
    appendUtf8(text, code ? cp437ToUnicode(*code) : U'\uFFFD');
  }
  return text;
}

std::string ViewerRun::trimmedText(int row) const { return trimmedScreenTextRow(screen(), row); }

ViewerRun runViewerIn(const GameFolder& folder, KeyScript script) {
  ViewerRun run;
  run.platform = std::make_unique<HeadlessPlatform>(std::move(script));
  // The old folder comes back when this function returns, also when runViewer throws.
  const InFolder inFolder(folder.path());
  run.exitStatus = runViewer(*run.platform);
  return run;
}

EncodedFrame solidFrame(int width, int height, int colour, Compression compression, std::int16_t xOffset,
                        std::int16_t yOffset) {
  FrameImage image(width, height);
  for (int& pixel : image.pixels) pixel = colour;
  return encodeFrame(image, compression, xOffset, yOffset);
}

// Frame sizes and colours tell the frames apart: countingShape(3, 70) gives widths 1, 2 and 3 in
// colours 70, 71 and 72.
EncodedShape countingShape(int frameCount, int firstColour) {
  EncodedShape shape;
  for (int frame = 0; frame < frameCount; ++frame)
    shape.frames.push_back(solidFrame(frame + 1, 1, firstColour + frame));
  return shape;
}

// The row bytes go in unchecked, so a test can write groups that encodeFrame would not be asked
// for.
EncodedFrame rowFrame(Compression compression, int width, std::vector<std::uint8_t> row) {
  EncodedFrame frame;
  frame.compression = static_cast<std::int16_t>(compression);
  frame.width = static_cast<std::int16_t>(width);
  frame.height = 1;
  frame.rows.push_back(std::move(row));
  return frame;
}

EncodedShape everyKindOfFrame() {
  EncodedShape shape;
  FrameImage image(7, 5);
  // Starting x at y paints a triangle: row 0 has seven pixels and row 4 has three, in colours 30
  // to 36 by column.
  for (int y = 0; y < 5; ++y)
    for (int x = y; x < 7; ++x) image.at(x, y) = 30 + x;
  shape.frames.push_back(encodeFrame(image, Compression::Rle, 3, 4));
  shape.frames.push_back(encodeFrame(image, Compression::Normal, -2, 9));
  // The two frames above hold one picture in Rle and in Normal. This one is written by hand, and
  // its first group is a repeat of length 0.
  shape.frames.push_back(rowFrame(Compression::Rle, 9, {1, 1, 50, 0, 5, 51, 52, 53, 3}));
  return shape;
}

}  // namespace qzgfx::fixtures
