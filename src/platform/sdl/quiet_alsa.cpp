#include "platform/sdl/private/quiet_alsa.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <vector>

namespace qzgfx::sdl {
namespace {

// ALSA reports from any of SDL's threads, so what it said is kept under a lock.
std::mutex keptLock;
std::string kept;
const char* (*alsaErrorText)(int) = nullptr;

// As ALSA's own handler words a message, with the reason last.
extern "C" void keepAlsaMessage(const char* file, int line, const char* function, int error, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::va_list again;
  va_copy(again, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, arguments);
  std::vector<char> text(static_cast<std::size_t>(length > 0 ? length : 0) + 1);
  std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  va_end(arguments);
  const std::lock_guard lock(keptLock);
  kept += std::string("ALSA lib ") + file + ":" + std::to_string(line) + ":(" + function + ") " + text.data();
  if (error != 0 && alsaErrorText != nullptr) kept += std::string(": ") + alsaErrorText(error);
  kept += '\n';
}

}  // namespace

QuietAlsa::QuietAlsa() {
  const char* driver = SDL_GetCurrentAudioDriver();
  if (driver == nullptr || std::string_view(driver) != "alsa") return;
  // SDL has loaded the library to play through it; this only finds it.
  library_ = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
  if (library_ == nullptr) return;
  setErrorHandler_ = reinterpret_cast<SetErrorHandler>(dlsym(library_, "snd_lib_error_set_handler"));
  alsaErrorText = reinterpret_cast<const char* (*)(int)>(dlsym(library_, "snd_strerror"));
  if (setErrorHandler_ != nullptr) setErrorHandler_(&keepAlsaMessage);
}

QuietAlsa::~QuietAlsa() {
  release();
  if (library_ != nullptr) dlclose(library_);
}

std::string QuietAlsa::release() {
  // No handler is ALSA's own again.
  if (setErrorHandler_ != nullptr) setErrorHandler_(nullptr);
  setErrorHandler_ = nullptr;
  const std::lock_guard lock(keptLock);
  std::string said;
  said.swap(kept);
  return said;
}

}  // namespace qzgfx::sdl
