#include "page_messages.h"

#include <iostream>
#include <sstream>
#include <string_view>

namespace qzgfx::buttons {
namespace {

// Who speaks, which a terminal needs and a page does not.
constexpr std::string_view kProgramName = "qzgfx-sprites: ";
constexpr std::string_view kWarning = "warning: ";

void removePrefix(std::string& line, std::string_view prefix, bool& found) {
  found = line.compare(0, prefix.size(), prefix) == 0;
  if (found) line.erase(0, prefix.size());
}

void removeAll(std::string& line, const std::string& text) {
  if (text.empty()) return;
  for (auto at = line.find(text); at != std::string::npos; at = line.find(text, at)) line.erase(at, text.size());
}

}  // namespace

std::vector<PageMessage> pageMessages(const std::string& lines, const std::vector<std::string>& pageFolders) {
  std::vector<PageMessage> messages;
  std::istringstream in(lines);
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    bool named = false;
    PageMessage message;
    removePrefix(line, kProgramName, named);
    removePrefix(line, kWarning, message.warning);
    for (const std::string& folder : pageFolders) removeAll(line, folder);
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
