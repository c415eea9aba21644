#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qzgfx::fuzz {

// One input a fuzz target starts from, with the file name it is kept under.
struct Seed {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// Archives: each entry of the demo archives on its own, and the damaged
// archives the tests are made of.
std::vector<Seed> archiveSeeds();
// Key presses that reach every command, panel and prompt.
std::vector<Seed> keyScriptSeeds();
// Lines typed at a prompt: the numbers and items the tests read.
std::vector<Seed> promptAnswerSeeds();
// Archives for the export: the archive seeds and the tests' damaged archives.
std::vector<Seed> spritesExportSeeds();
// Unedited exports of the tests' damaged archives, manifest and pictures.
std::vector<Seed> spritesImportSeeds();

}  // namespace qzgfx::fuzz
