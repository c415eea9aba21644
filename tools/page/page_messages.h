#pragma once

#include <string>
#include <vector>

namespace qzgfx::buttons {

// A line of the sprite engine's, as the page says it.
struct PageMessage {
  bool warning = false;
  std::string text;

  bool operator==(const PageMessage&) const = default;
};

// The lines an engine wrote for the command line, in the page's words:
// without the program's name before them, each warning marked as one, and
// with the page's own folders (each given with its "/" at the end) left out
// of the paths, which then name the files as the user gave them.
std::vector<PageMessage> pageMessages(const std::string& lines, const std::vector<std::string>& pageFolders);

// The same, one line each on standard error, which the page shows.
void tellPage(const std::string& lines, const std::vector<std::string>& pageFolders);

}  // namespace qzgfx::buttons
