#include "panels/status_prompt.h"

#include <string>

#include "panels/text_item.h"
#include "platform/colours.h"
#include "viewer/view_area.h"

namespace qzgfx {
namespace {

constexpr std::size_t kRowCells = kGraphicsTextColumns;
constexpr std::size_t kLongestLine = 255;
constexpr std::string_view kRedo = "Redo from start";

// The line being typed, shown behind its prompt on the two status rows. Both
// rows are written whole and never with a line break, so the screen above
// them never scrolls.
class LineEntry {
 public:
  LineEntry(Display& display, std::string_view promptText) : display_(display), promptText_(promptText) {}

  const std::string& typed() const { return typed_; }

  void start() {
    typed_.clear();
    show();
  }

  // Returns false when the key was refused.
  bool press(KeyPress key) {
    if (key == keys::escape) {
      typed_.clear();
    } else if (key == keys::backspace) {
      if (!typed_.empty()) typed_.pop_back();
    } else if (key.isCharacter() && key.code() >= ' ') {
      if (typed_.size() == kLongestLine) return false;
      typed_ += static_cast<char>(key.code());
    } else {
      return true;
    }
    show();
    return true;
  }

  void refuse() {
    writeStatusRow(display_, kSecondStatusRow, kRedo);
    secondRowInUse_ = false;
  }

 private:
  // A line too long for both rows shows its end, with a cell left free
  // behind it for the next character.
  void show() {
    const std::size_t room = 2 * kRowCells - promptText_.size() - 1;
    const std::string_view typed = typed_;
    const std::string cells =
        std::string(promptText_) + std::string(typed.size() > room ? typed.substr(typed.size() - room) : typed);
    writeStatusRow(display_, kStatusRow, cells);
    const bool usesSecondRow = cells.size() > kRowCells;
    if (usesSecondRow || secondRowInUse_)
      writeStatusRow(display_, kSecondStatusRow, usesSecondRow ? cells.substr(kRowCells) : "");
    secondRowInUse_ = usesSecondRow;
    if (cells.size() < kRowCells) {
      display_.moveCursor(kStatusRow, static_cast<int>(cells.size()) + 1);
    } else {
      display_.moveCursor(kSecondStatusRow, static_cast<int>(cells.size() - kRowCells) + 1);
    }
  }

  Display& display_;
  std::string_view promptText_;
  std::string typed_;
  bool secondRowInUse_ = false;
};

}  // namespace

std::optional<std::string> StatusPrompt(ModalScreen& screen, std::string_view promptText) {
  Display& display = screen.display;
  display.setTextColour(kForeground);
  writeStatusRow(display, kStatusRow, "");
  writeStatusRow(display, kSecondStatusRow, "");
  LineEntry entry(display, promptText);
  for (;;) {
    entry.start();
    for (auto key = screen.keys.waitForKey(); key != keys::enter; key = screen.keys.waitForKey()) {
      // A half-typed line is never acted on.
      if (!key) return std::nullopt;
      if (!entry.press(*key)) screen.keys.ringBell();
    }
    if (auto item = readTextItem(entry.typed())) return item;
    entry.refuse();
  }
}

}  // namespace qzgfx
