// The input is a manifest and the pictures it names (sprite_input.h):
// qzgfx-sprites import builds an archive from them, as it reads a user's
// edited export.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "archive/archive_reader.h"
#include "fuzz_target.h"
#include "platform/output_file.h"
#include "sprite_input.h"
#include "sprites.h"
#include "support/game_folder.h"

namespace {

// The abort is what tells the fuzzer that this input broke a rule; a plain return would count as a
// pass.
[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

void write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  if (!qzgfx::writeWholeFile(path, bytes, qzgfx::StreamTarget::Refused)) fail("cannot write " + path.string());
}

}  // namespace

// The folder is static and serves every input of the process, so the first steps clear what the
// one before left.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static qzgfx::fixtures::GameFolder game;
  const std::filesystem::path sprites = game.path() / "sprites";
  const std::filesystem::path archive = game.path() / "out.FLX";
  std::filesystem::remove_all(sprites);
  // Without this, an archive from an earlier input would look like one that a failed import left
  // behind.
  std::filesystem::remove(archive);
  std::filesystem::create_directory(sprites);
  const qzgfx::fuzz::ImportInput input = qzgfx::fuzz::splitImportInput({data, size});
  // The manifest is held as chars and written as bytes, just as the input gave it; it may be empty
  // or no JSON at all.
  write(sprites / "m.json", {reinterpret_cast<const std::uint8_t*>(input.manifest.data()), input.manifest.size()});
  for (std::size_t place = 0; place < input.pictures.size(); ++place)
    write(sprites / qzgfx::fuzz::pictureFileName(place), input.pictures[place]);

  std::ostringstream errors;
  std::ostringstream output;
  int status = 0;
  {
    // The arguments name files relative to the game folder, so the run happens inside this guard's
    // block.
    const qzgfx::fixtures::InFolder in(game.path());
    status = qzgfx::runSprites({"-q", "import", "sprites/m.json", "out.FLX"}, errors, output);
  }
  // Every failure is said, and leaves no archive; every archive opens as the viewer opens it.
  if (status != 0 && status != 1) fail("import ended with " + std::to_string(status) + ": " + errors.str());
  if (status == 1 && (errors.str().empty() || std::filesystem::exists(archive)))
    fail("a failed import left an archive or said nothing");
  qzgfx::ArchiveReader reader;
  // The open is tried for status 0 alone, since && stops before it otherwise.
  if (status == 0 && !reader.open(archive)) fail("the archive written does not open");
  for (const auto& entry : std::filesystem::directory_iterator(game.path()))
    if (entry.path().extension() == ".part") fail("a temporary file was left: " + entry.path().string());
  return 0;
}
