// The input is the game's "QZSHAPES.FLX": the viewer opens it and shows every
// frame of every entry (as far as the budget below goes), as a user stepping
// through the archive with Right would.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "archive/archive_index.h"
#include "archive/shape_frames.h"
#include "fuzz_target.h"
#include "support/game_folder.h"

namespace {

using qzgfx::fixtures::GameFolder;

constexpr char kArchiveName[] = "QZSHAPES.FLX";
// A few bytes can make thousands of entries and frames that share their
// data, and every row of a damaged frame may read on to the end of the
// frame's record. Frames are shown until the bytes their rows could read
// that way add up to this budget, so that every input runs in a fraction of
// a second.
constexpr std::int64_t kRowByteBudget = 8 << 20;
constexpr int kMostFramesShown = 64;

struct PaletteFolder {
  PaletteFolder() { folder.writePalette(qzgfx::fixtures::testPalette()); }
  GameFolder folder;
};

// What the rows of a frame can read at most: each row from its start to the
// end of the frame's record, or of the file if that comes first.
std::int64_t rowBytes(const qzgfx::InputFile& archive, const qzgfx::RowStartTable& rows) {
  const std::int64_t end = std::min(archive.length() + 1, rows.recordEnd);
  std::int64_t bytes = 0;
  for (int row = 0; row < rows.rowCount; ++row) bytes += std::max<std::int64_t>(end - rows.starts[row], 0);
  return bytes;
}

// The frames the viewer steps through with Right from its first frame, in
// the order it shows them: the frames of every entry with data, and one
// empty view for an entry whose shape has none, up to the budget and up to
// a frame whose compression ends the program.
int framesToShow(const std::filesystem::path& archivePath) {
  qzgfx::InputFile archive;
  if (!archive.open(archivePath)) return 0;
  const auto index = std::make_unique<qzgfx::ArchiveIndex>();
  const auto frames = std::make_unique<qzgfx::ShapeFrameTable>();
  const auto rows = std::make_unique<qzgfx::RowStartTable>();
  const int lastEntry = qzgfx::readArchiveIndex(archive, *index);
  int shown = 0;
  std::int64_t budgetLeft = kRowByteBudget;
  for (int entry = 0; entry <= lastEntry; ++entry) {
    if (index->sizes[entry] < 1) continue;
    const std::int16_t frameCount = qzgfx::readShapeFrameTable(archive, index->starts[entry], *frames);
    for (std::int16_t frame = 0; frame < std::max<std::int16_t>(frameCount, 1); ++frame) {
      qzgfx::FrameHeader header;
      const bool ends = qzgfx::readFrameHeader(archive, *frames, frameCount, frame, header, *rows) ==
                        qzgfx::FrameHeaderRead::UnknownCompression;
      budgetLeft -= rowBytes(archive, *rows);
      // The first frame is shown whatever it costs.
      if (shown > 0 && budgetLeft < 0) return shown;
      if (++shown == kMostFramesShown || ends) return shown;
    }
  }
  return shown;
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static PaletteFolder game;
  game.folder.writeFile(std::filesystem::path("STATIC") / kArchiveName, {data, data + size});

  // The first frame is shown at the start, and each Right shows the next.
  const int frames = framesToShow(game.folder.path() / "STATIC" / kArchiveName);
  const qzgfx::KeyScript script(std::max(frames - 1, 0), {qzgfx::keys::right, 0});
  const auto run = qzgfx::fixtures::runViewerIn(game.folder, script);

  // Damaged data may end the program, but only through its own exits.
  if (run.exitStatus == 0) return 0;
  const std::string message = run.trimmedText(1);
  if (message != "STATIC\\QZSHAPES.FLX holds no images!" && !message.starts_with("Unknown compression type:"))
    fail(("the viewer failed with \"" + message + "\"").c_str());
  return 0;
}
