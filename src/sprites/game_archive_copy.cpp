#include "sprites/game_archive_copy.h"

#include <system_error>

#include "archive/game_archives.h"
#include "common/text_case.h"
#include "common/utf8_paths.h"
#include "platform/input_file.h"
#include "platform/output_file.h"

namespace qzgfx::sprites {

bool isGameArchive(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error || !equalIgnoringCase(utf8Name(absolute.parent_path().filename()), "STATIC")) return false;
  for (const GameArchive& archive : kGameArchives) {
    if (equalIgnoringCase(utf8Name(absolute.filename()), std::string(archive.name) + ".FLX")) return true;
  }
  return false;
}

std::filesystem::path keptArchiveName(const std::filesystem::path& archive) {
  std::filesystem::path kept = archive;
  kept += ".orig";
  return kept;
}

std::optional<std::filesystem::path> keepGameArchive(const std::filesystem::path& archive, bool& keptBefore,
                                                     std::ostream& errors) {
  const std::filesystem::path kept = keptArchiveName(archive);
  std::error_code error;
  keptBefore = std::filesystem::symlink_status(kept, error).type() != std::filesystem::file_type::not_found;
  if (keptBefore) {
    if (std::filesystem::is_regular_file(kept, error)) return kept;
    errors << "qzgfx-sprites: cannot keep " << utf8Name(archive) << " as " << utf8Name(kept)
           << ": something else stands there\n";
    return std::nullopt;
  }
  // A copy, so that the archive stays in place until the new one replaces
  // it, written by the output rule, so that a copy cut short never stands
  // there to be taken for the game's.
  const auto bytes = readWholeFile(archive);
  if (!bytes || !writeWholeFile(kept, *bytes, StreamTarget::Written)) {
    errors << "qzgfx-sprites: cannot keep " << utf8Name(archive) << " as " << utf8Name(kept) << '\n';
    return std::nullopt;
  }
  return kept;
}

}  // namespace qzgfx::sprites
