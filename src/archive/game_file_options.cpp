/*
 * Registers options whose callbacks, run when app parses the command line, hand each replacement
 * path to files under the game's own name for it.
 */
#include <CLI/CLI.hpp>
#include <string>

#include "archive/game_archives.h"
#include "platform/program.h"

namespace qzgfx {
namespace {

void addFileOption(CLI::App& app, GameFiles& files, const std::string& option, const std::string& gameName,
                   const std::string& what) {
  // The callback outlives this call, so it keeps its own copy of gameName but only a reference to
  // files, which must still exist at parsing.
  app.add_option_function<std::string>(
         option,
         [&files, gameName](const std::string& path) {
           std::error_code error;
           const std::filesystem::path absolute = std::filesystem::absolute(path, error);
           // A path that cannot be made absolute is given as typed, so it then depends on the
           // current folder.
           files.give(gameName, error ? std::filesystem::path(path) : absolute);
         },
         what + " to open in place of the game's " + gameName)
      ->option_text("FILE")
      ->check(CLI::ExistingFile);
}

}  // namespace

void addGameFileOptions(CLI::App& app, GameFiles& files) {
  addFileOption(app, files, "--palette", std::string(kPaletteGameName), "the palette");
  for (const GameArchive& archive : kGameArchives) {
    addFileOption(app, files, "--" + std::string(archive.contents), archivePath(archive),
                  "the archive of " + std::string(archive.contents));
  }
}

}  // namespace qzgfx
