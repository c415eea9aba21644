#include <filesystem>
#include <system_error>

#include "platform/program.h"
#include "platform/text_screen.h"
#include "platform/web/page.h"
#include "platform/web/web_platform.h"

// The page's program: each game the user opens is one run of the viewer in
// that game's folder, as qzgfx is run from it on the desktop; the page
// stays open for the next.
int main() {
  for (;;) {
    const std::filesystem::path folder = qzgfx::web::page::awaitGame();
    std::error_code error;
    std::filesystem::current_path(folder, error);
    qzgfx::web::WebPlatform platform(folder);
    const int status = qzgfx::runViewer(platform);
    platform.announceSavedFiles();
    qzgfx::web::page::viewerEnded(status, qzgfx::exitText(platform.display()));
  }
}
