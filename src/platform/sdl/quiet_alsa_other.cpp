#include "platform/sdl/private/quiet_alsa.h"

namespace qzgfx::sdl {

// Where SDL plays through something other than ALSA (Windows), nobody
// prints for it.

QuietAlsa::QuietAlsa() = default;

QuietAlsa::~QuietAlsa() = default;

std::string QuietAlsa::release() { return {}; }

}  // namespace qzgfx::sdl
