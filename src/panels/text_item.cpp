/*
 * Cuts the item out of a typed line, quoted or bare, then checks that only blanks remain behind
 * it; an empty line gives an empty string, not a refusal.
 */
#include "panels/text_item.h"

namespace qzgfx {
namespace {

constexpr char kQuote = '"';
constexpr char kComma = ',';
constexpr char kBlank = ' ';

std::size_t skipBlanks(std::string_view line, std::size_t at) {
  while (at < line.size() && line[at] == kBlank) ++at;
  return at;
}

}  // namespace

std::optional<std::string> readTextItem(std::string_view line) {
  std::size_t at = skipBlanks(line, 0);
  std::string item;
  if (at < line.size() && line[at] == kQuote) {
    const std::size_t closing = line.find(kQuote, at + 1);
    item = line.substr(at + 1, closing == std::string_view::npos ? std::string_view::npos : closing - at - 1);
    at = closing == std::string_view::npos ? line.size() : closing + 1;
  } else {
    const std::size_t comma = line.find(kComma, at);
    item = line.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
    // For an empty item find_last_not_of gives npos, and npos + 1 wraps to 0, so everything is
    // erased.
    item.erase(item.find_last_not_of(kBlank) + 1);
    // Stopping on the comma, not behind it, is what refuses "a,b": at is 1, not 3.
    at = comma == std::string_view::npos ? line.size() : comma;
  }
  if (skipBlanks(line, at) != line.size()) return std::nullopt;
  return item;
}

}  // namespace qzgfx
