#include "platform/web/web_platform.h"

#include "platform/speaker.h"
#include "platform/web/browser_keys.h"
#include "platform/web/page.h"

namespace qzgfx::web {

WebPlatform::WebPlatform(const std::filesystem::path& workingFolder)
    : workingFolder_(workingFolder), savedFiles_(workingFolder) {}

KeyPress WebPlatform::pollKey() {
  announceSavedFiles();
  for (;;) {
    if (const auto key = nextQueuedKey()) return *key;
    if (page::closeRequested()) return KeyPress::closeRequest();
    if (screen_.follow(display())) {
      page::showScreen(screen_.bytes());
      page::awaitFrame();
      return nextQueuedKey().value_or(KeyPress{});
    }
    page::awaitKey();
  }
}

void WebPlatform::playTone(int frequencyHz, int durationTicks) {
  page::playTone(frequencyHz, durationTicks / kClockTicksPerSecond);
}

void WebPlatform::ringBell() { page::playTone(kBellHz, kBellSeconds); }

void WebPlatform::announceSavedFiles() {
  for (const std::filesystem::path& path : savedFiles_.newlyWritten())
    page::fileSaved(path, path.lexically_relative(workingFolder_).generic_string());
}

// Keys the viewer has no use for (Shift on its own) are passed over.
std::optional<KeyPress> WebPlatform::nextQueuedKey() {
  while (const auto name = page::takeKey()) {
    if (const auto key = keyFromBrowserKey(*name)) return key;
  }
  return std::nullopt;
}

}  // namespace qzgfx::web
