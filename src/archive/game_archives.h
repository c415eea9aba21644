#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qzgfx {

// The archives of the game's STATIC folder, in the order the archive menu
// offers them, each with the screen point where its frames' origins go.
struct GameArchive {
  // The file's base name: "QZSHAPES" is STATIC\QZSHAPES.FLX.
  std::string_view name;
  // What it holds, as the sprite tool's --archive names it.
  std::string_view contents;
  std::int16_t originX = 0;
  std::int16_t originY = 0;
};

inline constexpr std::array<GameArchive, 3> kGameArchives = {{
    {"QZSHAPES", "shapes", 160, 158},
    {"QZGUMPS", "gumps", 2, 2},
    {"QZFONTS", "fonts", 1, 14},
}};

// Its number in the menu, 1 for the first: the key that picks it there.
int archiveNumber(const GameArchive& archive);

// The game's name of the file, as the messages show it: "STATIC\QZSHAPES.FLX".
std::string archivePath(std::string_view archiveName);
std::string archivePath(const GameArchive& archive);

// The archive whose contents are named so ("shapes"), or none.
const GameArchive* archiveHolding(std::string_view contents);

// What the archives hold, for titles: "shapes, gumps and fonts".
std::string archiveContentsList();

}  // namespace qzgfx
