#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace qzgfx::fixtures {

// What SDL's disk audio driver writes for the speaker: the samples exactly as
// the speaker asks for them, 16-bit signed mono at 48000 a second.
inline constexpr int kSoundFileSampleRate = 48000;

std::vector<std::int16_t> readSoundFile(const std::filesystem::path& path);

// One stretch of sound between silences.
struct Sound {
  std::int64_t firstSample = 0;
  std::int64_t sampleCount = 0;
  // The frequency of its wave, from the spacing of its zero crossings (the
  // speaker sounds one square wave at a time); 0 when it crosses too seldom.
  double frequencyHz = 0;
};

// The sounds in order. Samples within a hundredth of full scale of zero are
// silent, and a silence of a millisecond or more ends a sound.
std::vector<Sound> soundsIn(std::span<const std::int16_t> samples, int sampleRate);

}  // namespace qzgfx::fixtures
