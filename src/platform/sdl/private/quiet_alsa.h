#pragma once

#include <string>

namespace qzgfx::sdl {

// While it lives, ALSA (where SDL plays through it) keeps its messages
// instead of printing them. Without a sound card, opening the sound device
// makes ALSA print eight lines or more that say only that; the speaker says
// so in one line of its own. When the device did open, whatever ALSA had to
// say is worth reading, and release() gives it as ALSA would have printed it.
class QuietAlsa {
 public:
  QuietAlsa();
  QuietAlsa(const QuietAlsa&) = delete;
  QuietAlsa& operator=(const QuietAlsa&) = delete;
  ~QuietAlsa();

  // Lets ALSA print again; returns what it said meanwhile.
  std::string release();

 private:
  using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetErrorHandler = int (*)(ErrorHandler);

  void* library_ = nullptr;
  SetErrorHandler setErrorHandler_ = nullptr;
};

}  // namespace qzgfx::sdl
