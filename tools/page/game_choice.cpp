#include "game_choice.h"

#include <emscripten.h>

#include <array>
#include <climits>

namespace {

// The bodies are JavaScript, which clang-format would take for C++.
// clang-format off

EM_ASYNC_JS(int, awaitGameFolder, (char* folder, int size), {
  return stringToUTF8(await qzgfxPage.gameChosen(), folder, size);
});

EM_JS(void, pageViewerEnded, (int status, const char* lines), {
  qzgfxPage.viewerEnded(status, UTF8ToString(lines));
});

// clang-format on

}  // namespace

namespace qzgfx::web {

std::filesystem::path awaitGameChosen() {
  std::array<char, PATH_MAX> folder{};
  awaitGameFolder(folder.data(), static_cast<int>(folder.size()));
  return folder.data();
}

void tellViewerEnded(int status, const std::string& lines) { pageViewerEnded(status, lines.c_str()); }

}  // namespace qzgfx::web
