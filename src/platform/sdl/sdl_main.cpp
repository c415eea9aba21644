#include <iostream>
#include <sstream>
#include <string>

#include "platform/program.h"
#include "platform/program_start.h"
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
  if (arguments.gameFolder && !qzgfx::enterGameFolder(*arguments.gameFolder, errors)) return fail(errors.str(), 1);
  int status = 0;
  std::string lastWords;
  try {
    // The window closes before the exits' lines go to the terminal.
    qzgfx::SdlPlatform platform(arguments.window);
    status = qzgfx::runViewer(platform, arguments.files);
    lastWords = qzgfx::exitText(platform.display());
  } catch (const qzgfx::WindowUnavailable& error) {
    return fail(
        std::string("qzgfx: cannot open a window (") + error.what() + "); qzgfx-replay runs the viewer without one\n",
        1);
  }
  if (status != 0) return fail(lastWords, status);
  std::cout << lastWords;
  return 0;
}
