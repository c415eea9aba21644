/*
 * Goes through std::u8string both ways, because std::filesystem::path always takes char8_t text as
 * UTF-8.
 */
#include "common/utf8_paths.h"

namespace qzgfx {

std::filesystem::path pathFromUtf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string utf8Name(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return {name.begin(), name.end()};
}

}  // namespace qzgfx
