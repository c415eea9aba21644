/*
 * Gives the status rows' text when a change of the screen reaches them and the text differs from
 * the last one given.
 */
#include "platform/web/status_rows.h"

#include "platform/screen_text.h"

namespace qzgfx::web {
namespace {

// The status rows are the screen's last two.
constexpr int kFirstStatusRow = kTextRows - 1;

}  // namespace

std::optional<std::string> StatusRows::follow(const Display& display, const ScreenRect& changed) {
  // Rows count from one: with 25 rows the first status row is 24, and its pixels begin at 23 *
  // kCellSize.
  if (display.mode() != ScreenMode::Graphics || changed.top + changed.height <= (kFirstStatusRow - 1) * kCellSize)
    return std::nullopt;
  std::string text =
      trimmedScreenTextRow(display, kFirstStatusRow) + '\n' + trimmedScreenTextRow(display, kFirstStatusRow + 1);
  if (text == lastText_) return std::nullopt;
  lastText_ = text;
  return text;
}

}  // namespace qzgfx::web
