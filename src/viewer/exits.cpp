#include "viewer/exits.h"

#include <array>

namespace qzgfx {
namespace {

constexpr std::array<std::string_view, 3> kTitleLines = {
    "QZGFX 1.0 - graphics viewer for QZ",
    "Shows the shapes, gumps and fonts of QZ and saves them as BMP files.",
    "Free software under the MIT licence.",
};

template <typename Lines>
Step leaveWith(Viewer& viewer, const Lines& lines, Step end) {
  viewer.display.leaveToTextMode();
  for (const std::string_view line : lines) viewer.display.printLine(line);
  viewer.archive.close();
  return end;
}

}  // namespace

Step Quit(Viewer& viewer) { return leaveWith(viewer, kTitleLines, Step::EndSuccess); }

Step endWithMessage(Viewer& viewer, std::initializer_list<std::string_view> lines) {
  return leaveWith(viewer, lines, Step::EndFailure);
}

}  // namespace qzgfx
