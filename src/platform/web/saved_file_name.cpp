/*
 * Joins the path to the folder, resolves its dots by text alone, and names the result if it stays
 * below the folder.
 */
#include "platform/web/saved_file_name.h"

namespace qzgfx::web {

std::optional<std::string> savedFileName(const std::filesystem::path& folder, const std::filesystem::path& path) {
  // An absolute path takes the folder's place in this join.
  const std::filesystem::path below = (folder / path).lexically_normal().lexically_relative(folder.lexically_normal());
  if (below.empty() || *below.begin() == "..") return std::nullopt;
  return below.generic_string();
}

}  // namespace qzgfx::web
