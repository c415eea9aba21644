#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qzgfx {

// The one text item of a typed line, as the PC's line input reads it: blanks
// in front are skipped; a double quote starts an item that runs to the next
// quote (or the end), blanks and commas included; otherwise the item runs to
// the first comma, without its trailing blanks. Nothing may follow the item
// but blanks: a line with more is refused, and gives nothing.
std::optional<std::string> readTextItem(std::string_view line);

}  // namespace qzgfx
