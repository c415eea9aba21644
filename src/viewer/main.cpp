/*
 * Runs the viewer on the SDL platform and passes its outcome on as the process's exit status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "platform/sdl/sdl_platform.h"
#include "viewer/run.h"
#include "viewer/viewer_arguments.h"

int main(int argc, char** argv) {
  // The test is whether a status came back, not its value, so even 0 ends the program here, before
  // the platform is built.
  if (const auto status = qzgfx::readViewerArguments({argv + 1, argv + argc}, std::cout, std::cerr)) return *status;
  try {
    qzgfx::SdlPlatform platform;
    const int status = qzgfx::runViewer(platform);
    // Failure messages belong on standard error, where scripts look for them.
    platform.finish(status == 0 ? std::cout : std::cerr);
    return status;
  } catch (const qzgfx::WindowUnavailable& error) {
    std::cerr << "qzgfx: cannot open a window (" << error.what() << "); qzgfx-replay runs the viewer without one\n";
    return 1;
  }
}
