#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qzgfx {

// The game's palette file, by the game's name for it.
inline constexpr std::string_view kPaletteGameName = "STATIC\\QZPAL.PAL";

// Finds a game file named as the game names it ("STATIC\QZPAL.PAL") below
// the game's folder, the current folder unless another is given: "\"
// separates folders. Each part but the last must be a folder and the last a
// regular file, and only entries of that kind are looked at: the exact name
// first, then, since game folders copied from a CD are often lower case, the
// names that match without regard to letter case, in the order of their
// names. Where several folders match, each is tried in that order, so the
// result never depends on the order in which the file system lists a folder.
// Names are never patterns.
std::optional<std::filesystem::path> findGameFile(std::string_view gameName,
                                                  const std::filesystem::path& gameFolder = {});

// The game's files as a program opens them: those given in place of the
// game's own (qzgfx --shapes NEW.FLX), wherever they lie, and the others
// found below the current folder. Whatever was given, the program still
// names each file as the game does.
class GameFiles {
 public:
  // The file to open in place of the game's own of that name.
  void give(std::string_view gameName, std::filesystem::path path);
  // The file given for the game's name, else the game's own.
  std::optional<std::filesystem::path> find(std::string_view gameName) const;

 private:
  std::map<std::string, std::filesystem::path, std::less<>> given_;
};

}  // namespace qzgfx
