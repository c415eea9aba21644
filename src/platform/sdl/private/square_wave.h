#pragma once

#include <cstdint>
#include <span>

namespace qzgfx::sdl {

// The speaker's sound: one square-wave tone at a time, counted in samples,
// and silence once it has ended. The phase is counted in whole steps, so that
// every half wave lasts exactly as long as the frequency says.
class SquareWave {
 public:
  static constexpr std::int16_t kAmplitude = 6000;

  // A tone that lasts the given number of samples; a frequency of 0 or less is a rest.
  void start(int frequencyHz, int sampleRate, std::int64_t samples);
  bool sounding() const { return samplesLeft_ > 0; }
  // The next samples of the tone, then silence.
  void fill(std::span<std::int16_t> out);

 private:
  std::int64_t frequencyHz_ = 0;
  std::int64_t sampleRate_ = 1;
  std::int64_t phase_ = 0;  // in 1/sampleRate of a cycle
  std::int64_t samplesLeft_ = 0;
};

}  // namespace qzgfx::sdl
