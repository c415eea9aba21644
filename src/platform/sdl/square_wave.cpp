/*
 * Makes a tone as 16-bit samples: successive fill calls carry on the phase and countdown that
 * start set, then write silence.
 */
#include "platform/sdl/private/square_wave.h"

#include <algorithm>

namespace qzgfx::sdl {

void SquareWave::start(int frequencyHz, int sampleRate, std::int64_t samples) {
  frequencyHz_ = frequencyHz;
  sampleRate_ = sampleRate;
  phase_ = 0;
  samplesLeft_ = std::max<std::int64_t>(samples, 0);
}

void SquareWave::fill(std::span<std::int16_t> out) {
  for (std::int16_t& sample : out) {
    if (samplesLeft_ == 0 || frequencyHz_ <= 0) {
      sample = 0;
    } else {
      // At 800 Hz and 48000 samples a second, phase_ comes round every 60 samples: 30 high, 30
      // low.
      sample = 2 * phase_ < sampleRate_ ? kAmplitude : static_cast<std::int16_t>(-kAmplitude);
      phase_ = (phase_ + frequencyHz_) % sampleRate_;
    }
    if (samplesLeft_ > 0) --samplesLeft_;
  }
}

}  // namespace qzgfx::sdl
