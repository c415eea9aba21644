#include "platform/game_files.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "platform/text_case.h"

namespace qzgfx {
namespace {

bool isRegularFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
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

// The entry of folder whose name matches part: the exact name when it is
// there, otherwise the first that matches without regard to case.
std::optional<std::filesystem::path> matchingEntry(const std::filesystem::path& folder, const std::string& part) {
  const std::filesystem::path exact = folder / part;
  std::error_code error;
  if (std::filesystem::exists(exact, error)) return exact;
  std::filesystem::directory_iterator entries(folder.empty() ? "." : folder, error);
  if (error) return std::nullopt;
  for (const auto& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (equalIgnoringCase(name, part)) return folder / name;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> findGameFile(std::string_view gameName, const std::filesystem::path& gameFolder) {
  const std::vector<std::string> parts = pathParts(gameName);
  if (parts.empty()) return std::nullopt;
  std::filesystem::path path = gameFolder;
  for (const std::string& part : parts) {
    const auto entry = matchingEntry(path, part);
    if (!entry) return std::nullopt;
    path = *entry;
  }
  if (!isRegularFile(path)) return std::nullopt;
  return path;
}

}  // namespace qzgfx
