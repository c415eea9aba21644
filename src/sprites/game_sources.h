#pragma once

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_reader.h"
#include "platform/input_file.h"
#include "platform/palette.h"

namespace qzgfx::sprites {

// What --archive takes for every archive at once.
inline constexpr std::string_view kAllArchives = "all";

// The archives that --archive names by their contents ("shapes"), or all of
// them, by their names in the game's folder ("QZSHAPES").
std::vector<std::string> archivesNamed(std::string_view choice);

// What --archive may name: each archive's contents, and "all" where the
// command takes every archive at once.
std::vector<std::string> archiveChoices(bool withAll);

// An archive that a command opened: its file as the messages name it (the
// path it was opened by, "game/static/qzshapes.flx"), and whether its entry
// table is damaged.
struct OpenedArchive {
  std::string fileName;
  bool damaged = false;
};

// Whether any archive a command's sources opened (each source's `opened`)
// is damaged, which gives the command its status once it has written all.
template <typename Source>
bool anyDamaged(const std::vector<Source>& sources) {
  return std::any_of(sources.begin(), sources.end(), [](const Source& source) { return source.opened.damaged; });
}

// Opens the game's archive below its folder in reader, and says on errors
// which of its entries are damaged; says why on errors when it is not there
// or cannot be read.
std::optional<OpenedArchive> openArchive(const std::filesystem::path& gameFolder, std::string_view archiveName,
                                         ArchiveReader& reader, std::ostream& errors);
// The game's palette below its folder; says why on errors when it is not
// there or cannot be read.
std::optional<Palette> findPalette(const std::filesystem::path& gameFolder, std::ostream& errors);

// The archive another reader has open (its file named so), opened again for
// a worker thread; throws where the system gives no more open files.
void openForWorker(InputFile& worker, const InputFile& archive, const std::string& fileName);
void openForWorker(ArchiveReader& worker, const ArchiveReader& archive, const std::string& fileName);

}  // namespace qzgfx::sprites
