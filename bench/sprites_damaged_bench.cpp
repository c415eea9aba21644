// What the sprite tool costs on archives whose tables claim far more than
// they hold, against the demo's shapes, measured side by side: export and
// sheet time per kilobyte of archive and bytes written, and the memory an
// import takes against the archive it builds and the JSON it reads.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "archive/archive_layout.h"
#include "archive/archive_reader.h"
#include "archive/archive_writer.h"
#include "demo/demo_art.h"
#include "demo/demo_palette.h"
#include "platform/little_endian.h"
#include "sprites.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMostEntries = 2048;
constexpr int kMostFrames = 1550;

// The demo's shapes, as a real archive's are laid out.
std::vector<std::uint8_t> demoArchive() { return buildArchive(demo::demoShapes()).bytes; }

// 2,048 entries of one shape of 1,550 frames that all show one record, a
// frame that claims 32767x32767 and draws a few rows: some 26 KB that the
// viewer shows as 3.2 million frames.
std::vector<std::uint8_t> sharedArchive() {
  const EncodedFrame claims{1, 32767, 32767, 100, 100, {{0, 41, 30, 5, 40, 9}, {3, 9, 31, 200}, {2}}};
  const std::vector<std::uint8_t> record = frameRecord(claims);
  std::vector<std::uint8_t> bytes = buildArchive(std::vector<EncodedEntry>(kMostEntries)).bytes;
  // One shape: a frame table of 1,550 rows, all naming the record that follows it.
  std::vector<std::uint8_t> shape(kFrameTableOffset + kFrameRowBytes * kMostFrames, 0);
  putUInt16(shape, kFrameCountOffset, kMostFrames);
  const auto recordOffset = static_cast<std::uint32_t>(shape.size());
  for (std::size_t frame = 0; frame < kMostFrames; ++frame) {
    const std::size_t row = kFrameTableOffset + kFrameRowBytes * frame;
    shape[row] = static_cast<std::uint8_t>(recordOffset & 0xFF);
    shape[row + 1] = static_cast<std::uint8_t>(recordOffset >> 8);
    putUInt16(shape, row + kFrameSizeOffset, static_cast<std::uint32_t>(record.size()));
  }
  shape.insert(shape.end(), record.begin(), record.end());
  const auto shapeAt = static_cast<std::uint32_t>(bytes.size());
  bytes.insert(bytes.end(), shape.begin(), shape.end());
  // Every entry is that shape.
  for (std::size_t entry = 0; entry < kMostEntries; ++entry) {
    putUInt32(bytes, kEntryTableOffset + kEntryRowBytes * entry, shapeAt);
    putUInt32(bytes, kEntryTableOffset + kEntryRowBytes * entry + kEntrySizeOffset,
              static_cast<std::uint32_t>(shape.size()));
  }
  return bytes;
}

// The demo's shapes with the entry count raised to the most there is: the
// table runs on into the shapes, whose bytes it reads as entries.
std::vector<std::uint8_t> raisedArchive() {
  std::vector<std::uint8_t> bytes = demoArchive();
  putUInt16(bytes, kEntryCountOffset, kMostEntries);
  return bytes;
}

std::uintmax_t bytesBelow(const std::filesystem::path& path) {
  std::error_code error;
  if (std::filesystem::is_regular_file(path, error)) return std::filesystem::file_size(path, error);
  std::uintmax_t bytes = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path, error))
    if (entry.is_regular_file()) bytes += entry.file_size();
  return bytes;
}

// How many frame records the viewer reaches in an archive, each once however
// many frames show it: what the archive holds.
double recordsIn(const std::vector<std::uint8_t>& archive) {
  fixtures::GameFolder game;
  game.writeFile("STATIC/QZSHAPES.FLX", archive);
  ArchiveReader reader;
  reader.open(game.path() / "STATIC/QZSHAPES.FLX");
  std::set<std::pair<FilePosition, std::int32_t>> records;
  std::set<FilePosition> shapes;
  for (int entry = 0; entry < reader.entryCount(); ++entry) {
    if (reader.isEmpty(entry) || !shapes.insert(reader.entryStart(entry)).second) continue;
    for (int frame = 0, frames = reader.loadShape(entry); frame < frames; ++frame)
      records.emplace(reader.frameStart(frame), reader.frameSize(frame));
  }
  return static_cast<double>(records.size());
}

struct Cost {
  double seconds = 0;
  double bytesWritten = 0;
};

// One export (or sheet) of the archive in a folder of its own.
Cost runOnce(const std::vector<std::uint8_t>& archive, const std::vector<std::string>& command,
             const std::string& output) {
  fixtures::GameFolder game;
  game.writePalette(demo::demoPalette());
  game.writeFile("STATIC/QZSHAPES.FLX", archive);
  std::ostringstream said;
  // A sheet of several pages takes a folder of its own.
  std::filesystem::create_directory(game.path() / "sheet");
  const fixtures::InFolder in(game.path());
  const Clock::time_point start = Clock::now();
  runSprites(command, said, said);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return {seconds, static_cast<double>(bytesBelow(game.path() / output))};
}

// Arguments: 0 for the export, 1 for the sheet.
void BM_SpritesCostWhatTheArchiveHolds(benchmark::State& state) {
  const bool sheet = state.range(0) == 1;
  // On one thread, so that the costs compare with the work alone.
  const std::vector<std::string> command =
      sheet ? std::vector<std::string>{"-q", "sheet", "--jobs", "1", "sheet/out.png"}
            : std::vector<std::string>{"-q", "export", "--archive", "shapes", "--jobs", "1", "out"};
  const std::string output = sheet ? "sheet" : "out";
  const std::vector<std::uint8_t> archives[] = {demoArchive(), sharedArchive(), raisedArchive()};
  const char* names[] = {"demo", "shared", "raised"};
  Cost costs[3];
  double demoSeconds = 0;
  for (auto _ : state) {
    for (int at = 0; at < 3; ++at) {
      const Cost cost = runOnce(archives[at], command, output);
      costs[at].seconds += cost.seconds;
      costs[at].bytesWritten = cost.bytesWritten;
      if (at == 0) demoSeconds += cost.seconds;
    }
    state.SetIterationTime(demoSeconds);
    demoSeconds = 0;
  }
  const double iterations = static_cast<double>(state.iterations());
  const double demoPerKilobyte = costs[0].seconds / static_cast<double>(archives[0].size());
  const double demoPerRecord = costs[0].seconds / recordsIn(archives[0]);
  for (int at = 0; at < 3; ++at) {
    const std::string name = names[at];
    const double records = recordsIn(archives[at]);
    state.counters[name + "_KB"] = static_cast<double>(archives[at].size()) / 1024;
    state.counters[name + "_records"] = records;
    state.counters[name + "_ms"] = 1000 * costs[at].seconds / iterations;
    state.counters[name + "_written_KB"] = costs[at].bytesWritten / 1024;
    if (at == 0) continue;
    state.counters[name + "_per_KB_to_demo"] =
        costs[at].seconds / static_cast<double>(archives[at].size()) / demoPerKilobyte;
    state.counters[name + "_per_record_to_demo"] = costs[at].seconds / records / demoPerRecord;
  }
}
BENCHMARK(BM_SpritesCostWhatTheArchiveHolds)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("sheet")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A manifest of entries of frames listed without a picture, each claiming
// a size: as an export of a damaged archive lists them, or as a hostile
// manifest claims them.
void writeManifest(const std::filesystem::path& path, int entries, int framesPerEntry, int width, int height) {
  std::ofstream out(path);
  out << "{\"archive\": \"QZSHAPES\", \"entryCount\": " << entries << ", \"emptyEntries\": [], \"entries\": [";
  for (int entry = 0; entry < entries; ++entry) {
    out << (entry == 0 ? "\n" : ",\n") << "  {\"entry\": " << entry << ", \"frames\": [";
    for (int frame = 0; frame < framesPerEntry; ++frame) {
      out << (frame == 0 ? "\n" : ",\n") << "    {\"frame\": " << frame << ", \"file\": null, \"width\": " << width
          << ", \"height\": " << height << ", \"xOffset\": " << frame << ", \"yOffset\": " << entry
          << ", \"compression\": \"RLE\"}";
    }
    out << "]}";
  }
  out << "],\n\"palette\": \"" << std::string(2 * kPaletteBytes, '0') << "\"}\n";
}

// The most memory a child process took that ran the import, or did nothing.
long childMaxResidentKilobytes(const fixtures::GameFolder& game, bool import) {
  const pid_t child = ::fork();
  if (child == 0) {
    int status = 0;
    if (import) {
      std::ostringstream said;
      const fixtures::InFolder in(game.path());
      status = runSprites({"-q", "import", "m.json", "out.FLX"}, said, said);
    }
    ::_exit(status);
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  return usage.ru_maxrss;
}

// Arguments: entries, frames per entry, and the size the frames claim.
void BM_ImportMemoryAgainstTheArchive(benchmark::State& state) {
  fixtures::GameFolder game;
  const auto entries = static_cast<int>(state.range(0));
  const auto frames = static_cast<int>(state.range(1));
  const auto side = static_cast<int>(state.range(2));
  writeManifest(game.path() / "m.json", entries, frames, side, side);
  long grownKilobytes = 0;
  for (auto _ : state) {
    const long idle = childMaxResidentKilobytes(game, false);
    const Clock::time_point start = Clock::now();
    const long importing = childMaxResidentKilobytes(game, true);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    grownKilobytes = std::max(grownKilobytes, importing - idle);
  }
  const double archiveBytes = static_cast<double>(bytesBelow(game.path() / "out.FLX"));
  const double manifestBytes = static_cast<double>(bytesBelow(game.path() / "m.json"));
  state.counters["manifest_MB"] = manifestBytes / 1e6;
  state.counters["archive_MB"] = archiveBytes / 1e6;
  state.counters["memory_MB"] = static_cast<double>(grownKilobytes) * 1024 / 1e6;
  state.counters["memory_to_archive"] = static_cast<double>(grownKilobytes) * 1024 / archiveBytes;
  state.counters["memory_to_manifest"] = static_cast<double>(grownKilobytes) * 1024 / manifestBytes;
}
BENCHMARK(BM_ImportMemoryAgainstTheArchive)
    ->Args({10, 10, 32767})
    ->Args({2000, 200, 16})
    ->ArgNames({"entries", "frames", "side"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace qzgfx
