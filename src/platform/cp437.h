#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qzgfx {

// The character codes the viewer writes are those of the IBM PC character set
// (code page 437); these map them to and from Unicode for the outside world.
char32_t cp437ToUnicode(std::uint8_t code);
std::optional<std::uint8_t> unicodeToCp437(char32_t character);

void appendUtf8(std::string& out, char32_t character);
std::optional<std::u32string> decodeUtf8(std::string_view text);

}  // namespace qzgfx
