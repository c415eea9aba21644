#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <system_error>

#include "archive/game_archives.h"
#include "common/game_files.h"
#include "game_intake.h"
#include "image/palette_files.h"
#include "kept_game.h"
#include "page_messages.h"
#include "rebuilt_archives.h"
#include "sprites/archive_damage.h"
#include "sprites/archive_diff.h"
#include "sprites/palette_export.h"
#include "sprites/progress.h"
#include "sprites/sprite_animation.h"
#include "sprites/sprite_atlas.h"
#include "zip_folder.h"

// What the page's sprite tools ask of the engines: an edited export built
// back into archives, an edited palette made into the game's, the palette,
// the atlas, the comparison with the game's own, and the animations of the
// archives. The messages are the page's
// own words for what the engines say.
namespace qzgfx::buttons {
namespace {

using Json = nlohmann::json;

// Where the animations and the atlas are made before they go into their
// zips, and where the game as it was opened is laid out for a comparison.
const std::filesystem::path kAnimationsFolder = "/tmp/qzgfx-animations";
const std::filesystem::path kAtlasFolder = "/tmp/qzgfx-atlas";
const std::filesystem::path kGamesOwnFolder = "/tmp/qzgfx-games-own";

const char* heldText(std::string text) {
  static std::string held;
  held = std::move(text);
  return held.c_str();
}

Json messagesJson(const std::vector<PageMessage>& messages) {
  Json list = Json::array();
  for (const PageMessage& message : messages) list.push_back({{"warning", message.warning}, {"text", message.text}});
  return list;
}

std::string rebuild(const char* given, const char* rebuiltFolder) {
  const RebuildOutcome outcome = rebuildArchives(given, rebuiltFolder);
  Json archives = Json::array();
  for (const ArchiveRebuilt& archive : outcome.archives)
    archives.push_back(
        {{"archive", archive.archive}, {"rebuilt", archive.rebuilt}, {"messages", messagesJson(archive.messages)}});
  return Json{{"problem", outcome.problem}, {"archives", archives}}.dump();
}

int writePaletteFile(const char* gameFolder, const char* formatName, const char* path) {
  const auto format = paletteFormatNamed(formatName);
  if (!format) {
    std::cerr << "The page writes no palette of the format " << formatName << '\n';
    return 1;
  }
  std::ostringstream errors;
  sprites::Progress quiet(errors, true);
  const int status = sprites::writePalette({gameFolder, *format, {}, path}, quiet, errors);
  tellPage(errors.str(), {std::string(gameFolder) + "/"});
  return status;
}

// An edited palette made into the game's palette file, madeFolder/QZPAL.PAL,
// as `palette --into` makes it, its format taken from its name.
std::string paletteInto(const char* gameFolder, const char* edited, const char* madeFolder) {
  const std::filesystem::path editedPath = edited;
  const std::string name = editedPath.filename().string();
  const auto format = paletteFormatOf(editedPath);
  if (!format) {
    return Json{{"made", false},
                {"messages", messagesJson({{false, name + " is not a palette the page reads: it reads GIMP's .gpl, "
                                                          "JASC's .pal, Adobe's .act, .hex and swatch .png files."}})}}
        .dump();
  }
  std::error_code error;
  std::filesystem::remove_all(madeFolder, error);
  std::filesystem::create_directories(madeFolder, error);
  const std::string paletteName(kPaletteGameName.substr(kPaletteGameName.rfind('\\') + 1));
  std::ostringstream errors;
  sprites::Progress quiet(errors, true);
  const bool made =
      sprites::writePaletteInto(
          {gameFolder, editedPath, *format, std::filesystem::path(madeFolder) / paletteName, true}, quiet, errors) == 0;
  const auto messages = pageMessages(errors.str(), {editedPath.parent_path().string() + "/",
                                                    std::string(madeFolder) + "/", std::string(gameFolder) + "/"});
  return Json{{"made", made}, {"messages", messagesJson(messages)}}.dump();
}

// The atlas of one archive, as `atlas --archive A --format LAYOUT
// QZSHAPES.png` writes it, in one zip: QZSHAPES.png and QZSHAPES.json, or
// its pages QZSHAPES-1.png, QZSHAPES-1.json, ...
int writeAtlasZip(const char* gameFolder, const char* archive, const char* layoutName, const char* zipPath) {
  const auto layout = std::find(sprites::kAtlasLayoutNames.begin(), sprites::kAtlasLayoutNames.end(), layoutName);
  if (layout == sprites::kAtlasLayoutNames.end()) {
    std::cerr << "The page writes no atlas of the layout " << layoutName << '\n';
    return 1;
  }
  std::error_code error;
  std::filesystem::remove_all(kAtlasFolder, error);
  std::filesystem::create_directories(kAtlasFolder, error);
  sprites::AtlasRequest request;
  request.gameFolder = gameFolder;
  request.archives = {archive};
  request.output = kAtlasFolder / (std::string(archive) + ".png");
  request.layout = static_cast<sprites::AtlasLayout>(layout - sprites::kAtlasLayoutNames.begin());
  std::ostringstream errors;
  sprites::Progress quiet(errors, true);
  // A damaged archive's atlas holds what the viewer draws of it, and the page offers it so.
  const int status = sprites::writeAtlas(request, quiet, errors);
  bool done = status == 0 || status == sprites::kDamagedArchive;
  tellPage(errors.str(), {std::string(gameFolder) + "/", kAtlasFolder.string() + "/"});
  done = done && zipFolder(kAtlasFolder, zipPath);
  std::filesystem::remove_all(kAtlasFolder, error);
  return done ? 0 : 1;
}

// The game as it was opened against the game as it is now, as `diff OWN
// NOW --pictures DIR` compares them: the report, and in picturesFolder a
// picture of each changed frame, QZSHAPES/0005_02.png.
std::string diffWithOwn(const char* gameFolder, const char* keptFolder, const char* picturesFolder) {
  std::error_code error;
  std::filesystem::remove_all(picturesFolder, error);
  if (!layOutGamesOwn(gameFolder, keptFolder, kGamesOwnFolder)) {
    return Json{
        {"status", sprites::kDiffFailed},
        {"report", ""},
        {"messages", messagesJson({{false, "The game as it was opened cannot be laid out in the page's memory."}})}}
        .dump();
  }
  // Two games' folders are compared archive by archive, all three of them.
  for (const GameArchive& archive : kGameArchives) {
    const std::string path = archivePath(archive);
    const bool hadIt = findGameFile(path, kGamesOwnFolder).has_value();
    if (hadIt && findGameFile(path, gameFolder)) continue;
    std::filesystem::remove_all(kGamesOwnFolder, error);
    const std::string why = hadIt ? "The game has no " + path + " now, so nothing is compared."
                                  : "The game had no " + path + " when it was opened, so nothing is compared.";
    return Json{{"status", sprites::kDiffFailed}, {"report", ""}, {"messages", messagesJson({{false, why}})}}.dump();
  }
  sprites::DiffRequest request;
  request.oldPath = kGamesOwnFolder;
  request.newPath = gameFolder;
  request.pictures = picturesFolder;
  std::ostringstream report;
  std::ostringstream errors;
  sprites::Progress quiet(errors, true);
  const int status = sprites::diffArchives(request, quiet, report, errors);
  std::filesystem::remove_all(kGamesOwnFolder, error);
  const auto messages = pageMessages(
      errors.str(), {kGamesOwnFolder.string() + "/", std::string(gameFolder) + "/", std::string(picturesFolder) + "/"});
  return Json{{"status", status}, {"report", report.str()}, {"messages", messagesJson(messages)}}.dump();
}

// The animation of one entry, as `anim --archive A --entries N-N` writes
// it: the GIF's path, or nothing for an entry of one frame.
std::string animateEntry(const char* gameFolder, const char* archive, int entry, const char* folder) {
  std::error_code error;
  std::filesystem::remove_all(folder, error);
  std::ostringstream errors;
  sprites::Progress quiet(errors, true);
  const sprites::AnimationRequest request{gameFolder, {archive}, sprites::EntryRange{entry, entry}, folder};
  const int status = sprites::writeAnimations(request, quiet, errors);
  tellPage(errors.str(), {std::string(gameFolder) + "/", std::string(folder) + "/"});
  std::array<char, 16> name{};
  std::snprintf(name.data(), name.size(), "%04d.gif", entry);
  const std::filesystem::path gif = std::filesystem::path(folder) / archive / name.data();
  return status == 0 && std::filesystem::is_regular_file(gif, error) ? gif.string() : std::string();
}

// What `anim --archive all animations` writes, as animations/... in one zip,
// of the archives the game has.
int exportAnimations(const char* gameFolder, const char* zipPath) {
  std::error_code error;
  std::filesystem::remove_all(kAnimationsFolder, error);
  std::ostringstream errors;
  sprites::Progress quiet(errors, true);
  const sprites::AnimationRequest request{gameFolder, archivesThere(gameFolder), {}, kAnimationsFolder / "animations"};
  bool done = sprites::writeAnimations(request, quiet, errors) == 0;
  tellPage(errors.str(), {std::string(gameFolder) + "/", kAnimationsFolder.string() + "/"});
  done = done && zipFolder(kAnimationsFolder, zipPath);
  std::filesystem::remove_all(kAnimationsFolder, error);
  return done ? 0 : 1;
}

}  // namespace
}  // namespace qzgfx::buttons

// The page calls these by their names (EXPORTED_FUNCTIONS, in
// CMakeLists.txt).
extern "C" {

// The archives built again from the edited export laid out below given, as
// JSON: {"problem": why nothing was tried, or "", "archives": [{"archive":
// "QZSHAPES", "rebuilt": true, "messages": [{"warning": true, "text": ...}]}]}.
EMSCRIPTEN_KEEPALIVE const char* qzgfxRebuildArchives(const char* given, const char* rebuiltFolder) {
  return qzgfx::buttons::heldText(qzgfx::buttons::rebuild(given, rebuiltFolder));
}

// The game palette as `palette --format FORMAT PATH` writes it.
EMSCRIPTEN_KEEPALIVE int qzgfxWritePalette(const char* gameFolder, const char* format, const char* path) {
  return qzgfx::buttons::writePaletteFile(gameFolder, format, path);
}

// An edited palette made into madeFolder/QZPAL.PAL, as JSON: {"made": true,
// "messages": [...]}.
EMSCRIPTEN_KEEPALIVE const char* qzgfxPaletteInto(const char* gameFolder, const char* edited, const char* madeFolder) {
  return qzgfx::buttons::heldText(qzgfx::buttons::paletteInto(gameFolder, edited, madeFolder));
}

EMSCRIPTEN_KEEPALIVE int qzgfxWriteAtlas(const char* gameFolder, const char* archive, const char* layout,
                                         const char* zipPath) {
  return qzgfx::buttons::writeAtlasZip(gameFolder, archive, layout, zipPath);
}

// The comparison, as JSON: {"status": 0 the same, 1 differ, 2 failed,
// "report": the text, "messages": [...]}.
EMSCRIPTEN_KEEPALIVE const char* qzgfxDiffWithOwn(const char* gameFolder, const char* keptFolder,
                                                  const char* picturesFolder) {
  return qzgfx::buttons::heldText(qzgfx::buttons::diffWithOwn(gameFolder, keptFolder, picturesFolder));
}

EMSCRIPTEN_KEEPALIVE const char* qzgfxAnimateEntry(const char* gameFolder, const char* archive, int entry,
                                                   const char* folder) {
  return qzgfx::buttons::heldText(qzgfx::buttons::animateEntry(gameFolder, archive, entry, folder));
}

EMSCRIPTEN_KEEPALIVE int qzgfxExportAnimations(const char* gameFolder, const char* zipPath) {
  return qzgfx::buttons::exportAnimations(gameFolder, zipPath);
}
}
