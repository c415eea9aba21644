// Writes the seed inputs of every fuzz target into DIR/TARGET/, made at build
// time from the demo generator and the tests' fixtures.

#include <filesystem>
#include <iostream>

#include "platform/output_file.h"
#include "seeds.h"

namespace {

// Stops at the first file that cannot be written; the seeds written before it stay in the folder.
bool writeSeeds(const std::filesystem::path& folder, const std::vector<qzgfx::fuzz::Seed>& seeds) {
  std::filesystem::create_directories(folder);
  for (const auto& seed : seeds) {
    if (!qzgfx::writeWholeFile(folder / seed.name, seed.bytes, qzgfx::StreamTarget::Refused)) {
      std::cerr << "cannot write " << (folder / seed.name).string() << "\n";
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: qzgfx-fuzz-seeds DIR\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  // Clearing the folder first keeps seeds that were since renamed or dropped from lingering.
  // Everything in DIR goes, so it must hold nothing else.
  std::filesystem::remove_all(folder);
  // The && chain ends at the first target that fails, so the later folders are not made. That
  // gives status 1, while 2 marks wrong usage.
  const bool written = writeSeeds(folder / "archive", qzgfx::fuzz::archiveSeeds()) &&
                       writeSeeds(folder / "key-script", qzgfx::fuzz::keyScriptSeeds()) &&
                       writeSeeds(folder / "prompt-answer", qzgfx::fuzz::promptAnswerSeeds()) &&
                       writeSeeds(folder / "sprites-export", qzgfx::fuzz::spritesExportSeeds()) &&
                       writeSeeds(folder / "sprites-import", qzgfx::fuzz::spritesImportSeeds());
  return written ? 0 : 1;
}
