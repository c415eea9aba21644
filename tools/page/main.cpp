#include <emscripten.h>

#include <array>
#include <climits>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/program.h"
#include "platform/text_screen.h"
#include "platform/web/web_platform.h"

namespace {

// The page's side of these calls is in tools/page/site/bridge.js.
// clang-format off

EM_ASYNC_JS(int, awaitGameFolder, (char* folder, int size), {
  return stringToUTF8(await qzgfxPage.gameChosen(), folder, size);
});

EM_JS(void, pageViewerEnded, (int status, const char* lines), {
  qzgfxPage.viewerEnded(status, UTF8ToString(lines));
});

// clang-format on

// Waits until the user has chosen a game (a folder, files, the demo, or the
// same game again) and the page has laid out its files; returns the folder
// to run the viewer in.
std::filesystem::path awaitGame() {
  std::array<char, PATH_MAX> folder{};
  awaitGameFolder(folder.data(), static_cast<int>(folder.size()));
  return folder.data();
}

}  // namespace

// The page's program: each game the user opens is one run of the viewer in
// that game's folder, as qzgfx is run from it on the desktop; the page
// stays open for the next, and shows what the viewer left to read.
int main() {
  for (;;) {
    const std::filesystem::path folder = awaitGame();
    std::error_code error;
    std::filesystem::current_path(folder, error);
    qzgfx::web::WebPlatform platform(folder);
    const int status = qzgfx::runViewer(platform);
    pageViewerEnded(status, qzgfx::exitText(platform.display()).c_str());
  }
}
