/*
 * Makes the starting inputs for the export and the import of sprites. The export takes archive
 * bytes as they are. For the import, exportOf runs a real export of each damaged archive in a game
 * folder and packs the manifest and its pictures into one input.
 */
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "seeds.h"
#include "sprite_input.h"
#include "sprites.h"
#include "support/damaged_archives.h"
#include "support/game_folder.h"

namespace qzgfx::fuzz {
namespace {

// An unedited export of an archive, as one input of the import target.
std::vector<std::uint8_t> exportOf(const fixtures::DamagedArchive& archive) {
  fixtures::GameFolder game;
  game.writePalette(archive.palette);
  game.writeFile("STATIC/QZSHAPES.FLX", archive.bytes);
  std::ostringstream said;
  {
    const fixtures::InFolder in(game.path());
    runSprites({"-q", "export", "--archive", "shapes", "out"}, said, said);
  }
  const std::vector<std::uint8_t> text = game.readFile("out/QZSHAPES.json");
  // With exceptions off, text that is no JSON gives a discarded value, which is no object, so such
  // an archive yields a seed without bytes.
  nlohmann::json manifest = nlohmann::json::parse(text, nullptr, false);
  if (!manifest.is_object()) return {};
  ImportInput input;
  // Frames that share a record share its picture.
  std::map<std::string, std::string> renamed;
  for (nlohmann::json& entry : manifest["entries"]) {
    if (!entry.contains("frames")) continue;
    for (nlohmann::json& frame : entry["frames"]) {
      if (!frame["file"].is_string()) continue;
      const std::string file = frame["file"];
      // Files a, b, a become 0.png, 1.png, 0.png with two pictures stored; the number is the
      // picture's place, which splitImportInput gives back in the same order.
      if (!renamed.contains(file)) {
        input.pictures.push_back(game.readFile("out" / std::filesystem::path(file)));
        renamed[file] = pictureFileName(input.pictures.size() - 1);
      }
      frame["file"] = renamed[file];
    }
  }
  input.manifest = manifest.dump();
  return joinImportInput(input);
}

}  // namespace

std::vector<Seed> spritesExportSeeds() {
  std::vector<Seed> seeds = archiveSeeds();
  for (const fixtures::DamagedArchive& archive : fixtures::damagedArchives())
    seeds.push_back({"damaged-" + archive.name, archive.bytes});
  return seeds;
}

std::vector<Seed> spritesImportSeeds() {
  std::vector<Seed> seeds;
  for (const fixtures::DamagedArchive& archive : fixtures::damagedArchives())
    seeds.push_back({"export-of-" + archive.name, exportOf(archive)});
  return seeds;
}

}  // namespace qzgfx::fuzz
