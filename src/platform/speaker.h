#pragma once

namespace qzgfx {

// Tone durations are counted in the PC's clock ticks.
inline constexpr double kClockTicksPerSecond = 18.2;

// The tones the viewer sounds.
inline constexpr int kRefusalOrDoneToneHz = 37;
inline constexpr int kTagsErasedToneHz = 1000;

}  // namespace qzgfx
