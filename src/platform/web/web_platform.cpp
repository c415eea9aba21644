/*
 * Joins the viewer's keys, tones, saves and screen to the page. The screen goes to the page inside
 * pollKey, once no key is waiting, so archiveShown and frameShown just note what to announce, and
 * pollKey passes it on after the next changed screen.
 */
#include "platform/web/web_platform.h"

#include <utility>

#include "platform/speaker.h"
#include "platform/web/browser_keys.h"
#include "platform/web/page.h"
#include "platform/web/saved_file_name.h"

namespace qzgfx::web {

WebPlatform::WebPlatform(std::filesystem::path workingFolder) : workingFolder_(std::move(workingFolder)) {}

KeyPress WebPlatform::pollKey() {
  for (;;) {
    // Waiting keys come before a request to close, so what was typed first is still handled.
    if (const auto key = nextQueuedKey()) return *key;
    if (page::closeRequested()) return KeyPress::closeRequest();
    if (screen_.follow(display())) {
      page::showScreen(screen_.bytes());
      if (archiveToShow_) page::archiveShown(*std::exchange(archiveToShow_, std::nullopt));
      if (frameToShow_) {
        const auto [entryIndex, frameIndex] = *std::exchange(frameToShow_, std::nullopt);
        page::frameShown(archiveShown_, entryIndex, frameIndex);
      }
      page::awaitFrame();
      // A key may have come in during the frame; without one the empty press lets the caller draw
      // its next step.
      return nextQueuedKey().value_or(KeyPress{});
    }
    page::awaitKey();
  }
}

void WebPlatform::playTone(int frequencyHz, int durationTicks) {
  page::playTone(frequencyHz, durationTicks / kClockTicksPerSecond);
}

void WebPlatform::ringBell() { page::playTone(kBellHz, kBellSeconds); }

void WebPlatform::fileSaved(const std::filesystem::path& path) {
  if (const auto name = savedFileName(workingFolder_, path)) page::fileSaved(workingFolder_ / *name, *name);
}

void WebPlatform::archiveShown(std::string_view archiveName) {
  archiveToShow_ = archiveName;
  // Kept after archiveToShow_ is emptied, because later frames of the same archive are announced
  // with its name.
  archiveShown_ = archiveName;
}

void WebPlatform::frameShown(int entryIndex, int frameIndex) { frameToShow_.emplace(entryIndex, frameIndex); }

// Keys the viewer has no use for (Shift on its own) are passed over.
std::optional<KeyPress> WebPlatform::nextQueuedKey() {
  while (const auto name = page::takeKey()) {
    if (const auto key = keyFromBrowserKey(*name)) return key;
  }
  return std::nullopt;
}

}  // namespace qzgfx::web
