/*
 * Rewords an engine's command-line output for the page. pageMessages splits the text into lines,
 * strips the prefixes, then replaces folders and option names; tellPage prints the result, putting
 * "Warning: " back before marked lines.
 */
#include "page_messages.h"

#include <array>
#include <iostream>
#include <sstream>
#include <string_view>
#include <utility>

namespace qzgfx::buttons {
namespace {

// Who speaks, which a terminal needs and a page does not.
constexpr std::string_view kProgramName = "qzgfx-sprites: ";
constexpr std::string_view kWarning = "warning: ";
// The command line's options that a line names, in the page's words: the
// page has no options to give.
constexpr std::array<std::pair<std::string_view, std::string_view>, 1> kOptionsInPagesWords{{
    {" (--max-size)", ", the largest the page's atlases take"},
}};

void removePrefix(std::string& line, std::string_view prefix, bool& found) {
  found = line.compare(0, prefix.size(), prefix) == 0;
  if (found) line.erase(0, prefix.size());
}

// The search resumes after the inserted text, so a replacement that contained the searched text
// would not be replaced again. Without the guard, an empty text replaced by nothing would match at
// the same place forever.
void replaceAll(std::string& line, std::string_view text, std::string_view by) {
  if (text.empty()) return;
  for (auto at = line.find(text); at != std::string::npos; at = line.find(text, at + by.size()))
    line.replace(at, text.size(), by);
}

}  // namespace

std::vector<PageMessage> pageMessages(const std::string& lines, const std::vector<std::string>& pageFolders) {
  std::vector<PageMessage> messages;
  std::istringstream in(lines);
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    bool named = false;
    PageMessage message;
    // The name must go first, as a prefix counts only at the line's start: "qzgfx-sprites:
    // warning: x" becomes the text "x" with warning set.
    removePrefix(line, kProgramName, named);
    removePrefix(line, kWarning, message.warning);
    for (const std::string& folder : pageFolders) replaceAll(line, folder, "");
    for (const auto& [option, pagesWords] : kOptionsInPagesWords) replaceAll(line, option, pagesWords);
    message.text = std::move(line);
    messages.push_back(std::move(message));
  }
  return messages;
}

void tellPage(const std::string& lines, const std::vector<std::string>& pageFolders) {
  for (const PageMessage& message : pageMessages(lines, pageFolders))
    std::cerr << (message.warning ? "Warning: " : "") << message.text << '\n';
}

}  // namespace qzgfx::buttons
