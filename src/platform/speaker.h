#pragma once

namespace qzgfx {

// Tone durations are counted in the PC's clock ticks.
inline constexpr double kClockTicksPerSecond = 18.2;

}  // namespace qzgfx
