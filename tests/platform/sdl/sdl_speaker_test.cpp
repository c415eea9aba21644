#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/private/square_wave.h"
#include "sdl_test_support.h"

namespace qzgfx {
namespace {

using sdl::SquareWave;

// The speaker's samples at 48000 a second: the sample rate the speaker asks
// for, which SDL's disk driver writes to a file as it is.
constexpr int kSampleRate = 48000;

std::vector<std::int16_t> squareWave(int halfPeriod, int length) {
  std::vector<std::int16_t> samples(length);
  for (int sample = 0; sample < length; ++sample)
    samples[sample] = (sample / halfPeriod) % 2 == 0 ? SquareWave::kAmplitude : -SquareWave::kAmplitude;
  return samples;
}

// The stretches of sound between the silences.
std::vector<std::vector<std::int16_t>> soundsIn(const std::vector<std::int16_t>& samples) {
  std::vector<std::vector<std::int16_t>> sounds;
  bool inSound = false;
  for (const std::int16_t sample : samples) {
    if (sample == 0) {
      inSound = false;
      continue;
    }
    if (!inSound) sounds.emplace_back();
    inSound = true;
    sounds.back().push_back(sample);
  }
  return sounds;
}

// A platform whose sound goes to a file, so that what the speaker played can be read back.
class SdlSpeakerTest : public ::testing::Test, private fixtures::DummyDrivers {
 protected:
  SdlSpeakerTest() {
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", soundFile.c_str(), 1);
    platform.emplace();
  }
  ~SdlSpeakerTest() override {
    std::error_code error;
    std::filesystem::remove(soundFile, error);
  }

  // Waits for the last tone to end (a tone of no length starts nothing), then
  // closes the sound device and reads everything it was given.
  std::vector<std::int16_t> playedSamples() {
    platform->playTone(0, 0);
    platform.reset();
    std::ifstream in(soundFile, std::ios::binary);
    std::vector<std::int16_t> samples;
    std::array<char, 2> bytes{};
    while (in.read(bytes.data(), 2)) {
      std::int16_t sample = 0;
      std::memcpy(&sample, bytes.data(), 2);
      samples.push_back(sample);
    }
    return samples;
  }

  const std::filesystem::path soundFile =
      std::filesystem::temp_directory_path() / ("qzgfx-sound-" + std::to_string(::getpid()) + ".raw");
  std::optional<SdlPlatform> platform;
};

TEST_F(SdlSpeakerTest, EachToneSoundsForItsClockTicksAfterTheOneBefore) {
  platform->playTone(1000, 2);
  platform->playTone(500, 1);
  const auto sounds = soundsIn(playedSamples());
  ASSERT_EQ(sounds.size(), 2u);
  // 2 ticks of 1/18.2 s are 5274.7 samples, 1 tick 2637.4.
  EXPECT_EQ(sounds[0], squareWave(kSampleRate / 1000 / 2, 5275));
  EXPECT_EQ(sounds[1], squareWave(kSampleRate / 500 / 2, 2637));
}

TEST_F(SdlSpeakerTest, TheBellIsATenthOfASecondAt800Hz) {
  platform->ringBell();
  const auto sounds = soundsIn(playedSamples());
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0], squareWave(kSampleRate / 800 / 2, 4800));
}

TEST(SdlSilentSpeaker, WithoutASoundCardTonesNeitherFailNorWait) {
  const fixtures::DummyDrivers drivers;
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  SdlPlatform platform;
  // Had these waited for each other, the second would start after some 15 hours.
  platform.playTone(37, 1'000'000);
  platform.playTone(37, 1'000'000);
  platform.ringBell();
  fixtures::push(fixtures::keyDown(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE));
  EXPECT_EQ(platform.pollKey(), keys::escape);
}

TEST(SdlSquareWave, ARestIsSilentButLastsAsLong) {
  SquareWave wave;
  wave.start(0, kSampleRate, 6);
  std::array<std::int16_t, 4> buffer{};
  buffer.fill(1);
  wave.fill(buffer);
  EXPECT_EQ(buffer, (std::array<std::int16_t, 4>{}));
  EXPECT_TRUE(wave.sounding());
  wave.fill(buffer);
  EXPECT_FALSE(wave.sounding());
}

}  // namespace
}  // namespace qzgfx
