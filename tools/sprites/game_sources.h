#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_reader.h"
#include "platform/binary_file.h"
#include "platform/palette.h"

namespace qzgfx {

// What --archive takes for every archive at once.
inline constexpr std::string_view kAllArchives = "all";

// The archives that --archive names by their contents ("shapes"), or all of
// them, by their names in the game's folder ("QZSHAPES").
std::vector<std::string> archivesNamed(std::string_view choice);

// What --archive may name: each archive's contents, and "all" where the
// command takes every archive at once.
std::vector<std::string> archiveChoices(bool withAll);

// The game's archive or palette file below its folder; says so on errors
// when it is not there.
std::optional<std::filesystem::path> findArchive(const std::filesystem::path& gameFolder, std::string_view archiveName,
                                                 std::ostream& errors);
std::optional<Palette> findPalette(const std::filesystem::path& gameFolder, std::ostream& errors);

// The archive another reader has open, opened again for a worker thread;
// throws where the system gives no more open files.
void openForWorker(InputFile& worker, const InputFile& archive, std::string_view archiveName);
void openForWorker(ArchiveReader& worker, const ArchiveReader& archive, std::string_view archiveName);

}  // namespace qzgfx
