/*
 * Loads raw 16-bit samples and turns them into a list of sounds with start, length and frequency.
 * soundsIn splits the samples at silences and hands each stretch to frequencyOf, which counts
 * changes of sign. Both steps rely on silent, so the samples that make up a gap don't count as
 * crossings either.
 */
#include "sound_file.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace qzgfx::fixtures {
namespace {

constexpr int kSilentBelow = 328;  // a hundredth of full scale
constexpr int kSilencesPerSecond = 1000;

bool silent(std::int16_t sample) { return std::abs(sample) < kSilentBelow; }

double frequencyOf(std::span<const std::int16_t> sound, int sampleRate) {
  std::int64_t firstCrossing = -1;
  std::int64_t lastCrossing = -1;
  std::int64_t crossings = 0;
  int sign = 0;
  for (std::size_t index = 0; index < sound.size(); ++index) {
    if (silent(sound[index])) continue;
    const int now = sound[index] > 0 ? 1 : -1;
    if (sign != 0 && now != sign) {
      if (firstCrossing < 0) firstCrossing = static_cast<std::int64_t>(index);
      lastCrossing = static_cast<std::int64_t>(index);
      ++crossings;
    }
    sign = now;
  }
  // Two crossings to a cycle; the first and last bound whole half cycles.
  if (crossings < 3) return 0;
  // 11 crossings bound 10 half cycles; 240 samples apart at 48000 a second, they give 10 * 48000 /
  // (2 * 240) = 1000 Hz.
  return static_cast<double>(crossings - 1) * sampleRate / (2.0 * static_cast<double>(lastCrossing - firstCrossing));
}

}  // namespace

std::vector<std::int16_t> readSoundFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::int16_t> samples;
  std::array<char, 2> bytes{};
  // An odd last byte fails the read and is dropped; a file that can't be opened gives no samples.
  while (in.read(bytes.data(), bytes.size())) {
    std::int16_t sample = 0;
    std::memcpy(&sample, bytes.data(), bytes.size());
    samples.push_back(sample);
  }
  return samples;
}

std::vector<Sound> soundsIn(std::span<const std::int16_t> samples, int sampleRate) {
  // 48 samples at a rate of 48000. The rate must be at least 1000, or this is 0 and the scan can't
  // advance.
  const std::int64_t shortestSilence = sampleRate / kSilencesPerSecond;
  const auto count = static_cast<std::int64_t>(samples.size());
  std::vector<Sound> sounds;
  std::int64_t index = 0;
  while (index < count) {
    while (index < count && silent(samples[index])) ++index;
    if (index == count) break;
    const std::int64_t first = index;
    std::int64_t end = index;  // one past the last sounding sample so far
    while (index < count && index - end < shortestSilence) {
      if (!silent(samples[index])) end = index + 1;
      ++index;
    }
    const auto sound = samples.subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(end - first));
    sounds.push_back({first, end - first, frequencyOf(sound, sampleRate)});
    // Resumes at the silence, which the outer loop then skips.
    index = end;
  }
  return sounds;
}

}  // namespace qzgfx::fixtures
