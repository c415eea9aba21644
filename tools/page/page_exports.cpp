#include <emscripten.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "archive/game_archives.h"
#include "common/game_files.h"
#include "game_intake.h"
#include "kept_game.h"
#include "platform/input_file.h"

// What the page asks of the viewer's program besides the viewer: the game's
// files among those given and which of them the game's folder holds, and a
// file made by the engines put in the place of the game's own. The answers
// are lines of text, as the viewer's program carries no JSON.
namespace qzgfx::buttons {
namespace {

const char* firstArchive() {
  static const std::string name(kGameArchives[0].name);
  return name.c_str();
}

const char* placeGameFiles(const char* folder) {
  static std::string lines;
  lines.clear();
  for (const GivenGameFile& file : gameFilesGiven(folder)) {
    const auto number = readWholeFile(std::filesystem::path(folder) / file.given);
    if (number) lines += std::string(number->begin(), number->end()) + ' ' + file.place.generic_string() + '\n';
  }
  return lines.c_str();
}

std::string withSlashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// The game's files by their places below its folder, palette first.
const char* gameFileNames() {
  static const std::string names = [] {
    std::string lines = withSlashes(std::string(kPaletteGameName)) + '\n';
    for (const GameArchive& archive : kGameArchives) lines += withSlashes(archivePath(archive)) + '\n';
    return lines;
  }();
  return names.c_str();
}

const char* gameFilesThereLines(const char* gameFolder) {
  static std::string lines;
  lines.clear();
  for (const std::string& name : gameFilesThere(gameFolder)) lines += withSlashes(name) + '\n';
  return lines.c_str();
}

const char* placeMade(const char* madeFolder, const char* gameFolder, const char* keptFolder) {
  static std::string lines;
  lines.clear();
  const auto placed = placeInGame(madeFolder, gameFolder, keptFolder);
  if (!placed) return nullptr;
  // The game's names and the page's folders hold no tab or line break.
  for (const FilePlaced& file : *placed)
    lines += file.name + '\t' + file.file.generic_string() + '\t' + (file.sameAsGame ? "same" : "new") + '\n';
  return lines.c_str();
}

}  // namespace
}  // namespace qzgfx::buttons

// The page calls these by their names (EXPORTED_FUNCTIONS, in
// CMakeLists.txt).
extern "C" {

// The archive the viewer opens first: the one a contact sheet is of until
// the viewer has shown one.
EMSCRIPTEN_KEEPALIVE const char* qzgfxFirstArchive() { return qzgfx::buttons::firstArchive(); }

// The game's files among those the user gave, which the page has laid out
// below the folder by their names, each file holding its number in the
// page's list of them: a line for each, its number and where it goes below
// the game's folder ("3 STATIC/QZPAL.PAL").
EMSCRIPTEN_KEEPALIVE const char* qzgfxPlaceGameFiles(const char* folder) {
  return qzgfx::buttons::placeGameFiles(folder);
}

// The game's files as they lie below its folder, a line each ("STATIC/QZPAL.PAL"):
// the demo's, which the page's build drew, are fetched by these names.
EMSCRIPTEN_KEEPALIVE const char* qzgfxGameFileNames() { return qzgfx::buttons::gameFileNames(); }

// Which of those files the game's folder holds, as the viewer finds them: a
// line each, by the names above ("STATIC/QZSHAPES.FLX").
EMSCRIPTEN_KEEPALIVE const char* qzgfxGameFilesThere(const char* gameFolder) {
  return qzgfx::buttons::gameFilesThereLines(gameFolder);
}

// The game's files made in madeFolder (rebuilt archives, a palette) put
// into the game's folder: a line for each, its name, where it went and
// whether it is byte for byte the game's own, separated by tabs
// ("QZSHAPES.FLX\t/game/STATIC/QZSHAPES.FLX\tnew"), or null where one
// cannot be put there.
EMSCRIPTEN_KEEPALIVE const char* qzgfxPlaceInGame(const char* madeFolder, const char* gameFolder,
                                                  const char* keptFolder) {
  return qzgfx::buttons::placeMade(madeFolder, gameFolder, keptFolder);
}
}
