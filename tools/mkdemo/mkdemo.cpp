/*
 * Reads the command line, refuses a folder that already holds game files unless forced, then hands
 * the path to writeDemoGameFolder and turns its bool into the exit status.
 */
#include "mkdemo.h"

#include <CLI/CLI.hpp>

#include "common/command_line.h"
#include "common/utf8_paths.h"
#include "demo/demo_data.h"

namespace qzgfx {

int runMkdemo(const std::vector<std::string>& arguments, std::ostream& errors, std::ostream& output) {
  CLI::App app(
      "Writes a game folder of demo data, drawn by our own code, for the viewer and the tools: DIR/STATIC "
      "with the palette and the three archives.",
      "qzgfx-mkdemo");
  app.set_version_flag("--version", versionLine("qzgfx-mkdemo"));
  std::string folder;
  app.add_option("DIR", folder, "the folder to write (made if missing)")->required();
  bool force = false;
  app.add_flag("--force", force, "write even where DIR already holds the game's files, replacing them");
  // A status here ends the run before DIR is looked at; past this line folder and force hold what
  // was given.
  if (const auto status = parseCommandLine(app, arguments, output, errors)) return *status;
  const std::filesystem::path path = pathFromUtf8(folder);
  // --force skips the search itself, so nothing held can stop the run.
  if (!force) {
    if (const auto held = heldGameFile(path)) {
      errors << "qzgfx-mkdemo: " << folder << " already holds the game's files (" << utf8Name(*held)
             << "); give --force to replace them with the demo's, or name another folder\n";
      return 1;
    }
  }
  return writeDemoGameFolder(path, errors) ? 0 : 1;
}

}  // namespace qzgfx
