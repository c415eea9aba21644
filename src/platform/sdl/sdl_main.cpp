#include <iostream>
#include <string>

#include "platform/program.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/viewer_arguments.h"
#include "platform/text_screen.h"

int main(int argc, char** argv) {
  const qzgfx::ViewerArguments arguments = qzgfx::readViewerArguments({argv + 1, argv + argc}, std::cout, std::cerr);
  if (arguments.exitStatus) return *arguments.exitStatus;
  if (arguments.gameFolder && !qzgfx::enterGameFolder(*arguments.gameFolder, std::cerr)) return 1;
  int status = 0;
  std::string lastWords;
  try {
    // The window closes before the exits' lines go to the terminal.
    qzgfx::SdlPlatform platform(arguments.window);
    status = qzgfx::runViewer(platform, arguments.files);
    lastWords = qzgfx::exitText(platform.display());
  } catch (const qzgfx::WindowUnavailable& error) {
    std::cerr << "qzgfx: cannot open a window (" << error.what() << "); qzgfx-replay runs the viewer without one\n";
    return 1;
  }
  // Failure messages belong on standard error, where scripts look for them.
  (status == 0 ? std::cout : std::cerr) << lastWords;
  return status;
}
