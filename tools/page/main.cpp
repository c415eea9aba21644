#include <filesystem>
#include <system_error>

#include "game_choice.h"
#include "platform/program.h"
#include "platform/text_screen.h"
#include "platform/web/web_platform.h"

// The page's program: each game the user opens is one run of the viewer in
// that game's folder, as qzgfx is run from it on the desktop; the page
// stays open for the next, and shows what the viewer left to read.
int main() {
  for (;;) {
    const std::filesystem::path folder = qzgfx::web::awaitGameChosen();
    std::error_code error;
    std::filesystem::current_path(folder, error);
    qzgfx::web::WebPlatform platform(folder);
    const int status = qzgfx::runViewer(platform);
    qzgfx::web::tellViewerEnded(status, qzgfx::exitText(platform.display()));
  }
}
