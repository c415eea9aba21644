// How fast the viewer saves images, against writing the same bytes with a
// plain fwrite: one S save of the whole view, and a batch run of a hundred
// tagged images. Both are timed side by side in every iteration, and the
// counter vs_fwrite is the ratio of the two.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cycle/startup.h"
#include "export/batch_export.h"
#include "export/bmp_writer.h"
#include "support/export_support.h"
#include "support/game_folder.h"
#include "viewer/capture_file.h"

namespace qzgfx {
namespace {

using Clock = std::chrono::steady_clock;

// This is also the number of frames writeScenery makes, so every tag has its frame, and it is the
// most that the two digits of numberedName can tell apart: 0 to 99.
constexpr int kBatchTags = 100;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void plainWrite(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(name.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// The number has to lie from 0 to 99: 7 with the base P gives P07.BMP, and 42 gives P42.BMP.
std::string numberedName(const std::string& base, int number) {
  return base + static_cast<char>('0' + number / 10) + static_cast<char>('0' + number % 10) + ".BMP";
}

// A game folder whose one shape has a frame for every tag, each filling most of the view.
void writeScenery(fixtures::GameFolder& folder) {
  folder.writePalette(fixtures::testPalette());
  EncodedShape shape;
  for (int frame = 0; frame < kBatchTags; ++frame) shape.frames.push_back(fixtures::patternFrame(280, 150, 140, 140));
  folder.writeArchive("QZSHAPES.FLX", {shape});
}

void BM_SaveAsBmp(benchmark::State& state) {
  fixtures::GameFolder folder;
  writeScenery(folder);
  // Declared after the folder, so it is destroyed first. The relative names below, such as
  // SAVED.BMP, have to land where folder.readFile looks for them.
  const fixtures::InFolder in(folder.path());
  HeadlessPlatform platform;
  const auto viewer = std::make_unique<Viewer>(platform);
  fixtures::runSteps(*viewer, StartUp(*viewer), [](Step step) { return step != Step::AwaitKey; });
  // One save outside the timing supplies the bytes that the plain write repeats, so both sides
  // write files of the same length.
  writeBmpFile(*viewer, prepareBmpHeader(*viewer), "SAVED.BMP");
  deleteCaptureFile();
  const std::vector<std::uint8_t> bytes = folder.readFile("SAVED.BMP");

  double saveSeconds = 0;
  double plainSeconds = 0;
  for (auto _ : state) {
    const Clock::time_point saveStart = Clock::now();
    const BmpWrite result = writeBmpFile(*viewer, prepareBmpHeader(*viewer), "SAVED.BMP");
    deleteCaptureFile();
    // Taken after deleteCaptureFile, so that call counts as part of the save.
    const double seconds = secondsSince(saveStart);
    saveSeconds += seconds;
    // With manual time only this value enters the reported time; the plain write below shows up in
    // the counter alone.
    state.SetIterationTime(seconds);
    benchmark::DoNotOptimize(result);

    const Clock::time_point plainStart = Clock::now();
    plainWrite("PLAIN.BMP", bytes);
    plainSeconds += secondsSince(plainStart);
  }
  // A ratio of the sums over all iterations, not a mean of ratios: 3 ms of saves against 2 ms of
  // plain writes gives 1.5.
  state.counters["vs_fwrite"] = saveSeconds / plainSeconds;
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_SaveAsBmp)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BatchExport(benchmark::State& state) {
  fixtures::GameFolder folder;
  writeScenery(folder);
  const fixtures::InFolder in(folder.path());
  const KeyScript answer = fixtures::typing("P\r");
  std::vector<std::vector<std::uint8_t>> files;

  double batchSeconds = 0;
  double plainSeconds = 0;
  for (auto _ : state) {
    // Each iteration gets its own platform with the whole key script and a viewer without earlier
    // tags; bringing them up stays outside the timing.
    HeadlessPlatform platform(answer);
    const auto viewer = std::make_unique<Viewer>(platform);
    fixtures::runSteps(*viewer, StartUp(*viewer), [](Step step) { return step != Step::AwaitKey; });
    for (int tag = 0; tag < kBatchTags; ++tag) viewer->state.tags.toggle({0, static_cast<std::int16_t>(tag)});

    const Clock::time_point batchStart = Clock::now();
    fixtures::runSteps(*viewer, startBatchExport(*viewer), [](Step step) { return step != Step::AwaitKey; });
    const double seconds = secondsSince(batchStart);
    batchSeconds += seconds;
    state.SetIterationTime(seconds);

    // The first batch's files, P00.BMP to P99.BMP, are kept in memory for all later iterations.
    // The reading falls between the two timed spans.
    if (files.empty()) {
      for (int tag = 0; tag < kBatchTags; ++tag) files.push_back(folder.readFile(numberedName("P", tag)));
    }
    const Clock::time_point plainStart = Clock::now();
    // The names begin with F, so the plain writes leave the batch's own files alone.
    for (int tag = 0; tag < kBatchTags; ++tag) plainWrite(numberedName("F", tag), files[tag]);
    plainSeconds += secondsSince(plainStart);
  }
  state.counters["vs_fwrite"] = batchSeconds / plainSeconds;
  state.SetItemsProcessed(state.iterations() * kBatchTags);
}
BENCHMARK(BM_BatchExport)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qzgfx
