#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "page_messages.h"

namespace qzgfx::buttons {

// What became of one archive's manifest among the files given.
struct ArchiveRebuilt {
  std::string archive;  // "QZSHAPES"
  bool rebuilt = false;
  // The warnings of the import and, where it did not rebuild the archive, why.
  std::vector<PageMessage> messages;
};

struct RebuildOutcome {
  // Why nothing could be tried, or empty.
  std::string problem;
  std::vector<ArchiveRebuilt> archives;
};

// The edited export that the user gave the page, laid out below given (a
// zip, or the files of a folder, under their paths): each zip among them is
// unpacked in its place, into a folder of its name, within the page's
// allowance for zips; each manifest of a game archive ("QZSHAPES.json", in
// any case, anywhere below) is imported by the sprite engine into
// rebuiltFolder/QZSHAPES.FLX. The files are named in the messages by their
// paths below given, as the user gave them.
RebuildOutcome rebuildArchives(const std::filesystem::path& given, const std::filesystem::path& rebuiltFolder);

struct ArchivePlaced {
  std::string archive;
  std::filesystem::path file;
  // Whether it is byte for byte the archive the game had.
  bool sameAsGame = false;
};

// Moves each archive rebuilt in rebuiltFolder into the game's folder in
// place of the game's own, where the viewer finds it (or into the game's
// STATIC folder where the game has none). The first time an archive of the
// game is replaced its own is moved into keptFolder, so that each later
// import is compared with what the game had. Nothing where an archive
// cannot be put in place.
std::optional<std::vector<ArchivePlaced>> placeRebuiltArchives(const std::filesystem::path& rebuiltFolder,
                                                               const std::filesystem::path& gameFolder,
                                                               const std::filesystem::path& keptFolder);

// The game's own archive, as kept when an import replaced it, or as the game
// folder holds it where none was replaced; nothing where the game has none.
std::optional<std::filesystem::path> gamesOwnArchive(const std::string& archive,
                                                     const std::filesystem::path& gameFolder,
                                                     const std::filesystem::path& keptFolder);

}  // namespace qzgfx::buttons
