#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <system_error>

#include "archive/game_archives.h"
#include "common/game_files.h"
#include "game_intake.h"
#include "page_messages.h"
#include "rebuilt_archives.h"
#include "sprites/progress.h"
#include "sprites/sprite_animation.h"
#include "zip_folder.h"

// What the page's sprite tools ask of the program: the game's files there
// are, an edited export built back into archives that take the place of the
// game's, and the animations of the archives. The messages are the page's
// own words for what the engines say.
namespace qzgfx::buttons {
namespace {

using Json = nlohmann::json;

// Where the animations are made before they go into their zip.
const std::filesystem::path kAnimationsFolder = "/tmp/qzgfx-animations";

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

std::string gameFilesJson(const char* gameFolder) {
  const std::vector<std::string> there = gameFilesThere(gameFolder);
  const auto isThere = [&there](const std::string& name) {
    return std::find(there.begin(), there.end(), name) != there.end();
  };
  Json archives = Json::array();
  for (const GameArchive& archive : kGameArchives)
    archives.push_back({{"name", archive.name}, {"there", isThere(archivePath(archive))}});
  return Json{{"paletteThere", isThere(std::string(kPaletteGameName))}, {"archives", archives}}.dump();
}

std::string rebuild(const char* given, const char* rebuiltFolder) {
  const RebuildOutcome outcome = rebuildArchives(given, rebuiltFolder);
  Json archives = Json::array();
  for (const ArchiveRebuilt& archive : outcome.archives)
    archives.push_back(
        {{"archive", archive.archive}, {"rebuilt", archive.rebuilt}, {"messages", messagesJson(archive.messages)}});
  return Json{{"problem", outcome.problem}, {"archives", archives}}.dump();
}

std::string placeRebuilt(const char* rebuiltFolder, const char* gameFolder, const char* keptFolder) {
  const auto placed = placeRebuiltArchives(rebuiltFolder, gameFolder, keptFolder);
  if (!placed) return "null";
  Json archives = Json::array();
  for (const ArchivePlaced& archive : *placed)
    archives.push_back(
        {{"archive", archive.archive}, {"file", archive.file.string()}, {"sameAsGame", archive.sameAsGame}});
  return archives.dump();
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

// Which of the game's files the folder holds, as JSON: {"paletteThere":
// true, "archives": [{"name": "QZSHAPES", "there": true}, ...]}, the
// archives in the order of the viewer's menu.
EMSCRIPTEN_KEEPALIVE const char* qzgfxGameFilesThere(const char* gameFolder) {
  return qzgfx::buttons::heldText(qzgfx::buttons::gameFilesJson(gameFolder));
}

// The archives built again from the edited export laid out below given, as
// JSON: {"problem": why nothing was tried, or "", "archives": [{"archive":
// "QZSHAPES", "rebuilt": true, "messages": [{"warning": true, "text": ...}]}]}.
EMSCRIPTEN_KEEPALIVE const char* qzgfxRebuildArchives(const char* given, const char* rebuiltFolder) {
  return qzgfx::buttons::heldText(qzgfx::buttons::rebuild(given, rebuiltFolder));
}

// The rebuilt archives put into the game's folder, as JSON: [{"archive":
// "QZSHAPES", "file": where it went, "sameAsGame": false}], or null where
// one cannot be put there.
EMSCRIPTEN_KEEPALIVE const char* qzgfxPlaceRebuilt(const char* rebuiltFolder, const char* gameFolder,
                                                   const char* keptFolder) {
  return qzgfx::buttons::heldText(qzgfx::buttons::placeRebuilt(rebuiltFolder, gameFolder, keptFolder));
}

EMSCRIPTEN_KEEPALIVE const char* qzgfxAnimateEntry(const char* gameFolder, const char* archive, int entry,
                                                   const char* folder) {
  return qzgfx::buttons::heldText(qzgfx::buttons::animateEntry(gameFolder, archive, entry, folder));
}

EMSCRIPTEN_KEEPALIVE int qzgfxExportAnimations(const char* gameFolder, const char* zipPath) {
  return qzgfx::buttons::exportAnimations(gameFolder, zipPath);
}
}
