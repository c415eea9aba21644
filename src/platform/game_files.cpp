#include "platform/game_files.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "platform/text_case.h"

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

// The entries of folder of the given kind whose names match part: the exact
// name first, then the names that differ only in case, sorted, so that the
// order the file system lists them in never matters.
std::vector<std::filesystem::path> matchingEntries(const std::filesystem::path& folder, const std::string& part,
                                                   EntryKind kind) {
  std::vector<std::filesystem::path> found;
  if (isOfKind(folder / part, kind)) found.push_back(folder / part);
  std::error_code error;
  std::filesystem::directory_iterator entries(folder.empty() ? "." : folder, error);
  if (error) return found;
  std::vector<std::string> others;
  for (const auto& entry : entries) {
    std::string name = entry.path().filename().string();
    if (name != part && equalIgnoringCase(name, part) && isOfKind(folder / name, kind))
      others.push_back(std::move(name));
  }
  std::sort(others.begin(), others.end());
  for (const std::string& name : others) found.push_back(folder / name);
  return found;
}

// Follows the parts from the given one on, trying each matching folder in
// turn, so that the file is found under whichever spelling holds it.
std::optional<std::filesystem::path> findFrom(const std::filesystem::path& folder,
                                              const std::vector<std::string>& parts, std::size_t part) {
  const bool last = part + 1 == parts.size();
  for (const std::filesystem::path& entry :
       matchingEntries(folder, parts[part], last ? EntryKind::RegularFile : EntryKind::Folder)) {
    if (last) return entry;
    if (auto found = findFrom(entry, parts, part + 1)) return found;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> findGameFile(std::string_view gameName, const std::filesystem::path& gameFolder) {
  const std::vector<std::string> parts = pathParts(gameName);
  if (parts.empty()) return std::nullopt;
  return findFrom(gameFolder, parts, 0);
}

}  // namespace qzgfx
