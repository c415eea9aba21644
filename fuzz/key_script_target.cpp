// The input is what a user presses, one key a byte (key_bytes.h), in the
// whole viewer on the demo data: every command, panel, prompt and export
// meets the keys in any order.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "demo/demo_data.h"
#include "fuzz_target.h"
#include "key_bytes.h"
#include "support/game_folder.h"

namespace {

using qzgfx::fixtures::GameFolder;

// The demo game folder, made once. The viewer runs in it, so it is also
// where the saved files go.
struct DemoFolder {
  DemoFolder() {
    if (!qzgfx::writeDemoGameFolder(folder.path(), std::cerr)) std::abort();
  }
  GameFolder folder;
};

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// Takes away what a run saved, so that every input starts from the same folder.
void removeSavedFiles(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename() != "STATIC") std::filesystem::remove_all(entry.path());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const DemoFolder demo;
  const auto run = qzgfx::fixtures::runViewerIn(demo.folder, qzgfx::fuzz::keyScriptFromBytes({data, size}));
  // The demo data is sound, so every run ends as the user ends it.
  if (run.exitStatus != 0) fail(("the viewer failed with \"" + run.trimmedText(1) + "\"").c_str());
  // The capture file lives only while a save runs.
  if (std::filesystem::exists(demo.folder.path() / "BMP-SAVE.TMP")) fail("a save left BMP-SAVE.TMP behind");
  removeSavedFiles(demo.folder.path());
  return 0;
}
