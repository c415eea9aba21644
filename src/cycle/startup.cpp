/*
 * Brings the viewer from launch to an archive whose images can be loaded. StartUp reads the
 * palette while failures can still be printed as plain lines, then turns the screen to graphics;
 * OpenArchive works on that screen and reports its failures through endWithMessage.
 */
#include "cycle/startup.h"

#include <string>

#include "archive/palette_file.h"
#include "common/game_files.h"
#include "viewer/exits.h"
#include "viewer/view_area.h"

namespace qzgfx {
namespace {

constexpr std::string_view kWhereToRun = "Make sure QZGFX.EXE is in the same directory as QZ.EXE";

}  // namespace

Step StartUp(Viewer& viewer) {
  Display& display = viewer.display;
  const auto palettePath = viewer.files.find(kPaletteGameName);
  if (!palettePath) {
    // Nothing has changed the screen yet: the lines go on the screen as it was found.
    display.printLine(std::string(kPaletteGameName) + " not found!");
    display.printLine(kWhereToRun);
    return Step::EndFailure;
  }
  std::string problem;
  const auto palette = readPaletteFile(*palettePath, problem);
  if (!palette) {
    display.printLine(std::string(kPaletteGameName) + " " + problem + "!");
    return Step::EndFailure;
  }
  display.enterGraphicsMode();
  display.clearScreen();
  display.setPalette(*palette);
  display.clearScreen();
  drawViewOutline(display);
  return Step::OpenArchive;
}

Step OpenArchive(Viewer& viewer) {
  ViewerState& state = viewer.state;
  const std::string path = archivePath(*state.archive);
  const auto file = viewer.files.find(path);
  // The || opens the file only once find has given a path, so *file is never read empty.
  if (!file || !viewer.archive.open(*file)) return endWithMessage(viewer, {path + " not found!", kWhereToRun});
  state.shown.entryIndex = 0;
  state.shown.frameIndex = 0;
  if (!viewer.archive.hasImages()) return endWithMessage(viewer, {path + " holds no images!"});
  // An empty entry is passed over in this direction, so a new archive is searched forward from its
  // first.
  state.shown.direction = 1;
  viewer.platform.archiveShown(state.archive->name);
  return Step::LoadShape;
}

}  // namespace qzgfx
