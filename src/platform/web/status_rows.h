#pragma once

#include <optional>
#include <string>

#include "platform/changed_rect.h"
#include "platform/display.h"

namespace qzgfx::web {

// The status rows (24 and 25) as text for the page to read out, read back
// from the screen's cells as the user sees them: the frame's numbers, a
// prompt being typed, a message. Each row without its trailing blanks, the
// two joined by a line break.
class StatusRows {
 public:
  // The rows' text when it differs from the last text given, read where the
  // part of the screen that changed reaches the rows; nothing while it is
  // the same, or while the screen is not the graphics screen.
  std::optional<std::string> follow(const Display& display, const ScreenRect& changed);

 private:
  std::string lastText_;
};

}  // namespace qzgfx::web
