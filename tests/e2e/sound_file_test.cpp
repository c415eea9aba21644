#include "sound_file.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "platform/output_file.h"
#include "platform/sdl/private/square_wave.h"
#include "support/game_folder.h"

namespace qzgfx::fixtures {
namespace {

constexpr int kRate = kSoundFileSampleRate;
constexpr double kTolerance = 0.005;  // of the frequency

struct Played {
  int frequencyHz = 0;  // 0 for a rest
  std::int64_t samples = 0;
};

struct SoundCase {
  std::string_view name;
  std::vector<Played> played;
  std::vector<Sound> heard;
};

void PrintTo(const SoundCase& row, std::ostream* out) { *out << row.name; }

// The speaker's own wave for the tones, as its sound device would be given it.
std::vector<std::int16_t> speakerSamples(const std::vector<Played>& tones) {
  std::vector<std::int16_t> samples;
  for (const Played& tone : tones) {
    sdl::SquareWave wave;
    wave.start(tone.frequencyHz, kRate, tone.samples);
    std::vector<std::int16_t> part(static_cast<std::size_t>(tone.samples));
    wave.fill(part);
    samples.insert(samples.end(), part.begin(), part.end());
  }
  return samples;
}

class SoundFileAnalysis : public ::testing::TestWithParam<SoundCase> {};

TEST_P(SoundFileAnalysis, FindsEachToneWithItsStartLengthAndFrequency) {
  const std::vector<std::int16_t> samples = speakerSamples(GetParam().played);
  GameFolder folder;
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(samples.data()), 2 * samples.size());
  ASSERT_TRUE(writeWholeFile(folder.path() / "sound.raw", bytes, StreamTarget::Refused));

  const auto sounds = soundsIn(readSoundFile(folder.path() / "sound.raw"), kRate);
  const std::vector<Sound>& heard = GetParam().heard;
  ASSERT_EQ(sounds.size(), heard.size());
  for (std::size_t index = 0; index < heard.size(); ++index) {
    EXPECT_EQ(sounds[index].firstSample, heard[index].firstSample) << index;
    EXPECT_EQ(sounds[index].sampleCount, heard[index].sampleCount) << index;
    EXPECT_NEAR(sounds[index].frequencyHz, heard[index].frequencyHz, kTolerance * heard[index].frequencyHz) << index;
  }
}

// At 48000 samples a second a 37 Hz wave has half waves of 648.6 samples, the
// bell's 800 Hz of 30.
INSTANTIATE_TEST_SUITE_P(
    SquareWaves, SoundFileAnalysis,
    ::testing::Values(
        SoundCase{"Silence", {{0, kRate}}, {}},
        SoundCase{"ToneAfterSilence", {{0, kRate / 2}, {37, kRate}}, {{kRate / 2, kRate, 37}}},
        SoundCase{"BellThenRestThenTone", {{800, 4800}, {0, 480}, {37, 9600}}, {{0, 4800, 800}, {5280, 9600, 37}}},
        // Shorter than a millisecond, a gap is part of the sound (a
        // tone that follows another in the next sound buffer).
        SoundCase{
            "GapUnderAMillisecondJoinsTwoTonesOfOnePitch", {{1000, 4800}, {0, 40}, {1000, 4800}}, {{0, 9640, 1000}}},
        SoundCase{"ToneTooShortForAFrequency", {{37, 600}}, {{0, 600, 0}}}),
    [](const ::testing::TestParamInfo<SoundCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qzgfx::fixtures
