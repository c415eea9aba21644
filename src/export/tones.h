#pragma once

#include "platform/platform.h"

namespace qzgfx {

// One low tone both refuses an action (no tags, a full tag list) and confirms
// a finished one (a saved file, an accepted save area, a finished batch run).
inline void playSignalTone(Platform& platform) { platform.playTone(37, 1); }

// A high tone confirms that the tags were erased.
inline void playErasedTone(Platform& platform) { platform.playTone(1000, 1); }

}  // namespace qzgfx
