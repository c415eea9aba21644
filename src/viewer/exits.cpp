/*
 * Ends the viewer by one shared path: text mode, the closing lines, the archive closed, then the
 * Step that the run loop turns into exit status 0 or 1.
 */
#include "viewer/exits.h"

#include <array>
#include <string>

#include "common/version.h"
#include "viewer/capture_file.h"

namespace qzgfx {
namespace {

template <typename Lines>
Step leaveWith(Viewer& viewer, const Lines& lines, Step end) {
  viewer.display.leaveToTextMode();
  for (const std::string_view line : lines) viewer.display.printLine(line);
  viewer.archive.close();
  return end;
}

}  // namespace

Step Quit(Viewer& viewer) {
  static const std::array<std::string, 3> kTitleLines = {
      std::string(kViewerTitle) + " - graphics viewer for QZ",
      "Shows the " + archiveContentsList() + " of QZ and saves them as BMP files.",
      "Free software under the MIT licence.",
  };
  return leaveWith(viewer, kTitleLines, Step::EndSuccess);
}

Step endWithMessage(Viewer& viewer, std::initializer_list<std::string_view> lines) {
  // Outside a batch run the capture file is left alone, so the batch state must still say running
  // when this is reached.
  if (viewer.state.batch.running()) deleteCaptureFile();
  return leaveWith(viewer, lines, Step::EndFailure);
}

}  // namespace qzgfx
