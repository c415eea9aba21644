/*
 * Carries calls between the viewer and the page's script, each C++ function wrapping a small
 * JavaScript body. Keys are pulled: takeKey returns at once, with or without one, while awaitKey
 * suspends the C++ side until the script's promise resolves. Screens, tones and notices go the
 * other way, as plain calls.
 */
#include "platform/web/page.h"

#include <emscripten.h>

#include <array>
#include <string>

namespace {

// The page's script keeps its side of each call in the global qzgfxPage.
// The bodies are JavaScript, which clang-format would take for C++.
// clang-format off

EM_JS(int, takeQueuedKey, (char* name, int size), {
  const key = qzgfxPage.takeKey();
  return key === undefined ? -1 : stringToUTF8(key, name, size);
});

EM_JS(int, pageWantsClose, (), { return qzgfxPage.closeRequested() ? 1 : 0; });

EM_ASYNC_JS(void, awaitPageKey, (), { await qzgfxPage.nextKey(); });

EM_ASYNC_JS(void, awaitPageFrame, (), { await qzgfxPage.nextFrame(); });

// The script receives a view into the program's memory, not a copy, so pixels it wants to keep
// beyond the call have to be copied there.
EM_JS(void, showPageScreen, (const std::uint8_t* rgba, int length), {
  qzgfxPage.showScreen(HEAPU8.subarray(rgba, rgba + length));
});

EM_JS(void, playPageTone, (int frequencyHz, double seconds), { qzgfxPage.playTone(frequencyHz, seconds); });

EM_JS(void, pageFileSaved, (const char* path, const char* name), {
  qzgfxPage.fileSaved(UTF8ToString(path), UTF8ToString(name));
});

EM_JS(void, pageArchiveShown, (const char* name), { qzgfxPage.archiveShown(UTF8ToString(name)); });

EM_JS(void, pageFrameShown, (const char* name, int entryIndex, int frameIndex), {
  qzgfxPage.frameShown(UTF8ToString(name), entryIndex, frameIndex);
});

// clang-format on

// Longer than any key name the browser gives.
constexpr int kKeyNameBytes = 64;

}  // namespace

namespace qzgfx::web::page {

std::optional<std::string> takeKey() {
  std::array<char, kKeyNameBytes> name{};
  // Only -1 means that no key waits; otherwise the result is the count of bytes written, without
  // the closing zero. A name too long for the buffer is cut to fit.
  if (takeQueuedKey(name.data(), static_cast<int>(name.size())) < 0) return std::nullopt;
  return std::string(name.data());
}

bool closeRequested() { return pageWantsClose() != 0; }

void awaitKey() { awaitPageKey(); }

void awaitFrame() { awaitPageFrame(); }

void showScreen(std::span<const std::uint8_t> rgba) { showPageScreen(rgba.data(), static_cast<int>(rgba.size())); }

void playTone(int frequencyHz, double seconds) { playPageTone(frequencyHz, seconds); }

void fileSaved(const std::filesystem::path& path, const std::string& name) {
  pageFileSaved(path.c_str(), name.c_str());
}

// A string_view need not end in a zero byte, which UTF8ToString looks for, so a temporary string
// supplies it and lives until the call returns.
void archiveShown(std::string_view archiveName) { pageArchiveShown(std::string(archiveName).c_str()); }

void frameShown(std::string_view archiveName, int entryIndex, int frameIndex) {
  pageFrameShown(std::string(archiveName).c_str(), entryIndex, frameIndex);
}

}  // namespace qzgfx::web::page
