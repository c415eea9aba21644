#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "common/folder_listing.h"
#include "platform/program.h"
#include "platform/program_start.h"
#include "platform/sdl/game_choice.h"
#include "platform/sdl/program_console.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/viewer_arguments.h"
#include "platform/text_screen.h"

namespace {

// Failure messages belong on standard error, where scripts look for them,
// and where nobody would read that, before the user's eyes.
int fail(const std::string& message, int status) {
  std::cerr << message;
  qzgfx::showFailure(message);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  qzgfx::useStartingConsole();
  const qzgfx::ProgramStart start(argc, argv);
  std::ostringstream errors;
  const qzgfx::ViewerArguments arguments = qzgfx::readViewerArguments(start.arguments(), std::cout, errors);
  if (arguments.exitStatus) return *arguments.exitStatus == 0 ? 0 : fail(errors.str(), *arguments.exitStatus);
  try {
    std::optional<std::filesystem::path> folder = arguments.gameFolder;
    const bool choosing = arguments.chooseGame && !folder;
    if (choosing) {
      folder = qzgfx::askForGameFolder(arguments.window);
      // Giving up is no failure: the user has said they want no game.
      if (!folder) return 0;
    }
    if (folder && !qzgfx::enterGameFolder(*folder, errors)) return fail(errors.str(), 1);
    // Offered first next time, where it holds the game.
    std::error_code error;
    if (choosing && qzgfx::holdsGame(".")) qzgfx::rememberGameFolder(std::filesystem::current_path(error));
    int status = 0;
    std::string lastWords;
    {
      // The window closes before the exits' lines go to the terminal.
      qzgfx::SdlPlatform platform(arguments.window);
      status = qzgfx::runViewer(platform, arguments.files);
      lastWords = qzgfx::exitText(platform.display());
    }
    if (status != 0) return fail(lastWords, status);
    std::cout << lastWords;
    return 0;
  } catch (const qzgfx::WindowUnavailable& error) {
    return fail(
        std::string("qzgfx: cannot open a window (") + error.what() + "); qzgfx-replay runs the viewer without one\n",
        1);
  }
}
