#pragma once

namespace qzgfx {

// Tone durations are counted in the PC's clock ticks.
inline constexpr double kClockTicksPerSecond = 18.2;

// The console bell, as the back ends that sound it play it.
inline constexpr int kBellHz = 800;
inline constexpr double kBellSeconds = 0.1;

}  // namespace qzgfx
