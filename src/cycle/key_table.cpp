#include "cycle/key_table.h"

#include <algorithm>
#include <array>

#include "cycle/view_commands.h"
#include "export/batch_export.h"
#include "export/bmp_writer.h"
#include "export/save_area_editor.h"
#include "export/tag_commands.h"
#include "panels/help_panel.h"
#include "viewer/exits.h"

namespace qzgfx {
namespace {

void showHelp(Viewer& viewer) {
  static const std::vector<std::string_view> kLines = keyHelpLines();
  ModalScreen screen = viewer.modalScreen();
  HelpPanel(screen, kLines);
}

constexpr KeyPress letter(char upperCase) { return KeyPress::character(static_cast<std::uint8_t>(upperCase)); }

// Each key's name in the help panel is padded to six characters, so the
// descriptions line up. The arrows are the PC character set's arrow glyphs.
constexpr std::array kKeyBindings = {
    KeyBinding{keys::f1, "F1", "F1    Help", showHelp},
    KeyBinding{keys::left, "Left", "\x1B \x1A   Change frame", previousFrame},
    KeyBinding{keys::right, "Right", "", nextFrame},
    KeyBinding{keys::wheelUp, "Mouse wheel", "", previousFrame},
    KeyBinding{keys::wheelDown, "Mouse wheel", "", nextFrame},
    KeyBinding{letter('['), "[", "[ ]   Change type", previousType},
    KeyBinding{letter(']'), "]", "", nextType},
    KeyBinding{keys::home, "Home", "Home  First frame", firstFrame},
    KeyBinding{keys::end, "End", "End   Last frame", lastFrame},
    KeyBinding{keys::f2, "F2", "F2    Go to type", goToType},
    KeyBinding{keys::f3, "F3", "F3    Go to frame", goToFrame},
    KeyBinding{letter('C'), "C", "C     Centre lines", toggleCentreLines},
    KeyBinding{letter('B'), "B", "B     Bgnd colour", pickBackground},
    KeyBinding{letter('F'), "F", "F     Change file", chooseArchive},
    KeyBinding{letter('I'), "I", "I     More info", showFrameFacts},
    KeyBinding{letter('A'), "A", "A     Save area box", toggleSaveAreaBox},
    KeyBinding{letter('D'), "D", "D     Define save area", editSaveArea},
    KeyBinding{letter('S'), "S", "S     Save as BMP", saveAsBmp},
    KeyBinding{letter('T'), "T", "T     Tag/Untag", toggleTag},
    KeyBinding{letter('N'), "N", "N     Next tag", nextTag},
    KeyBinding{letter('P'), "P", "P     Previous tag", previousTag},
    KeyBinding{letter('E'), "E", "E     Erase all tags", eraseTags},
    KeyBinding{letter('V'), "V", "V     Save tagged images", nullptr, startBatchExport},
    KeyBinding{keys::escape, "Esc", "Esc   Quit", nullptr, Quit},
};

// The help panel has room for kHelpPanelKeyRows lines of
// kHelpPanelLineColumns characters (panels/help_panel.h). A key that would
// not fit does not build: it must share the line of a key beside it, as
// Right shares Left's, or the panel be laid out anew.
static_assert(std::count_if(kKeyBindings.begin(), kKeyBindings.end(),
                            [](const KeyBinding& binding) { return !binding.helpLine.empty(); }) <= kHelpPanelKeyRows,
              "the help panel has no row for another line");
static_assert(std::all_of(kKeyBindings.begin(), kKeyBindings.end(),
                          [](const KeyBinding& binding) {
                            return binding.helpLine.size() <= static_cast<std::size_t>(kHelpPanelLineColumns);
                          }),
              "a help line is wider than the help panel");

}  // namespace

std::span<const KeyBinding> keyBindings() { return kKeyBindings; }

const KeyBinding* findKeyBinding(KeyPress key) {
  // Only letters have a case, so every other key is compared as pressed.
  const KeyPress upperCased = key.upperCased();
  for (const KeyBinding& binding : kKeyBindings) {
    if (binding.key == upperCased) return &binding;
  }
  return nullptr;
}

std::vector<std::string_view> keyHelpLines() {
  std::vector<std::string_view> lines;
  for (const KeyBinding& binding : kKeyBindings) {
    if (!binding.helpLine.empty()) lines.push_back(binding.helpLine);
  }
  return lines;
}

}  // namespace qzgfx
