#include "common/game_files.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "common/text_case.h"
#include "common/utf8_paths.h"

namespace qzgfx {
namespace {

enum class EntryKind { Folder = 0, RegularFile = 1 };

bool isOfKind(const std::filesystem::path& path, EntryKind kind) {
  std::error_code error;
  return kind == EntryKind::Folder ? std::filesystem::is_directory(path, error)
                                   : std::filesystem::is_regular_file(path, error);
}

std::vector<std::string> pathParts(std::string_view gameName) {
  std::vector<std::string> parts;
  std::string part;
  for (const char character : gameName) {
    if (character == '\\' || character == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += character;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// The names in folder of entries of the given kind that match part without
// regard to case but are not part itself, sorted, so that the order in which
// the file system lists them never matters.
std::vector<std::string> otherSpellings(const std::filesystem::path& folder, const std::string& part, EntryKind kind) {
  std::vector<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator entries(folder.empty() ? "." : folder, error);
  if (error) return names;
  for (const auto& entry : entries) {
    std::string name = utf8Name(entry.path().filename());
    if (name != part && equalIgnoringCase(name, part) && isOfKind(folder / pathFromUtf8(name), kind))
      names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Follows the parts from the given one on: the exact name first, then the
// other spellings in turn, so that the file is found under whichever
// spelling of a folder holds it.
std::optional<std::filesystem::path> findFrom(const std::filesystem::path& folder,
                                              const std::vector<std::string>& parts, std::size_t part) {
  const bool last = part + 1 == parts.size();
  const EntryKind kind = last ? EntryKind::RegularFile : EntryKind::Folder;
  auto follow = [&](const std::filesystem::path& entry) -> std::optional<std::filesystem::path> {
    if (last) return entry;
    return findFrom(entry, parts, part + 1);
  };
  const std::filesystem::path exact = pathFromUtf8(parts[part]);
  if (isOfKind(folder / exact, kind)) {
    if (auto found = follow(folder / exact)) return found;
  }
  for (const std::string& name : otherSpellings(folder, parts[part], kind)) {
    if (auto found = follow(folder / pathFromUtf8(name))) return found;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> findGameFile(std::string_view gameName, const std::filesystem::path& gameFolder) {
  const std::vector<std::string> parts = pathParts(gameName);
  if (parts.empty()) return std::nullopt;
  return findFrom(gameFolder, parts, 0);
}

void GameFiles::give(std::string_view gameName, std::filesystem::path path) {
  given_.insert_or_assign(std::string(gameName), std::move(path));
}

std::optional<std::filesystem::path> GameFiles::find(std::string_view gameName) const {
  if (const auto given = given_.find(gameName); given != given_.end()) return given->second;
  return findGameFile(gameName);
}

}  // namespace qzgfx
