#pragma once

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

// Opens the game's archive below its folder in reader; says why on errors
// when it is not there or cannot be read.
bool openArchive(const std::filesystem::path& gameFolder, std::string_view archiveName, ArchiveReader& reader,
                 std::ostream& errors);
// The game's palette below its folder; says why on errors when it is not
// there or cannot be read.
std::optional<Palette> findPalette(const std::filesystem::path& gameFolder, std::ostream& errors);

// The archive another reader has open, opened again for a worker thread;
// throws where the system gives no more open files.
void openForWorker(InputFile& worker, const InputFile& archive, std::string_view archiveName);
void openForWorker(ArchiveReader& worker, const ArchiveReader& archive, std::string_view archiveName);

}  // namespace qzgfx::sprites
