/*
 * Lets the user walk through folders with the keyboard and returns the one chosen as holding the
 * game, or nothing when the user gives up. chooseGameFolder builds a Picker and runs it: run sets
 * up the screen, opens a first folder, then alternates draw and a wait for a key until take
 * returns a path. lookIn alone fills rows_, and it resets chosen_ and top_ with them, since both
 * index that list. take and jumpTo only move chosen_; draw then scrolls top_ after it.
 */
#include <algorithm>
#include <array>
#include <string>
#include <system_error>
#include <vector>

#include "common/folder_listing.h"
#include "common/utf8_paths.h"
#include "platform/cp437.h"
#include "platform/display.h"
#include "platform/program.h"
#include "viewer/modal_loop.h"

namespace qzgfx {
namespace {

// The rows of the picker's screen.
constexpr int kTitleRow = 1;
constexpr int kFolderRow = 2;
constexpr int kNoteRow = 3;
constexpr int kFirstListRow = 4;
// Counted from row 4, the list fills rows 4 to 22.
constexpr int kListRows = 19;

// No game palette has been read yet: the picker draws in the PC's first
// sixteen colours, with the viewer's own white (15) for its text.
constexpr std::array<std::uint8_t, 48> kPcColours = {
    0,  0,  0,  0,  0,  42, 0,  42, 0,  0,  42, 42, 42, 0,  0,  42, 0,  42, 42, 21, 0,  42, 42, 42,
    21, 21, 21, 21, 21, 63, 21, 63, 21, 21, 63, 63, 63, 21, 21, 63, 21, 63, 63, 63, 21, 63, 63, 63,
};
constexpr int kGrey = 7;
constexpr int kLightGreen = 10;
constexpr int kLightCyan = 11;
constexpr int kYellow = 14;
constexpr int kWhite = 15;
constexpr int kColumns = kGraphicsTextColumns;
// A row: the mark of the chosen one, a blank, the name, and "(game)" at its end.
constexpr int kNameColumns = kColumns - 9;
// Six characters, as wide as the blanks draw puts in its place; with the mark and two single
// blanks it uses up the nine columns kNameColumns leaves.
constexpr std::string_view kGameMark = "(game)";
constexpr char kChosenMark = '>';

// UTF-8 text in the screen's character set: what it lacks shows as "?".
std::string onScreen(const std::string& text) {
  std::string codes;
  const auto characters = decodeUtf8(text);
  // Text that is not valid UTF-8 still shows its length, one "?" for each byte.
  if (!characters) return std::string(text.size(), '?');
  for (const char32_t character : *characters) {
    const auto code = unicodeToCp437(character);
    // Each character gives exactly one byte, so size() is a width in columns, as fitted and draw
    // take it to be. Control codes below 32 become "?" too.
    codes += code && *code >= 32 ? static_cast<char>(*code) : '?';
  }
  return codes;
}

// Cut to a width, or padded with blanks to it; a cut name ends in "~".
std::string fitted(std::string text, std::size_t width) {
  // The width must be at least 1. At width 6 "ADVENTURE" becomes "ADVEN~", and "GAMES" gets one
  // blank.
  if (text.size() > width) {
    text.resize(width - 1);
    text += '~';
  }
  text.resize(width, ' ');
  return text;
}

enum class RowKind { Up = 0, Here = 1, Inside = 2 };

// An Up row leaves path empty, because goUp works from folder_; a Here row exists only where the
// open folder itself holds the game.
struct PickerRow {
  RowKind kind = RowKind::Inside;
  std::string label;  // in the screen's characters
  std::filesystem::path path;
  bool holdsGame = false;
};

class Picker {
 public:
  explicit Picker(Platform& platform) : display_(platform.display()), keys_(platform) {}

  std::optional<std::filesystem::path> run(const std::filesystem::path& offered) {
    display_.enterGraphicsMode();
    Palette palette{};
    std::copy(kPcColours.begin(), kPcColours.end(), palette.begin());
    display_.setPalette(palette);
    std::error_code error;
    // An existing folder comes out absolute, without "." or "..", so parent_path and filename
    // below give its real parent and name.
    const std::filesystem::path start = std::filesystem::weakly_canonical(offered, error);
    if (!offered.empty() && !error && std::filesystem::is_directory(start, error)) {
      // Opens the parent with the offered folder chosen, so Enter takes it at once if it is listed
      // and holds the game.
      lookIn(start.parent_path(), start);
    } else {
      lookIn(std::filesystem::current_path(error), {});
    }
    for (;;) {
      draw();
      const std::optional<KeyPress> key = keys_.waitForKey();
      // No key at all ends the picker just as Escape does.
      if (!key || *key == keys::escape) return std::nullopt;
      if (auto chosen = take(*key)) return chosen;
    }
  }

 private:
  // Shows the folders of folder, the one at mark chosen.
  void lookIn(const std::filesystem::path& folder, const std::filesystem::path& mark) {
    folder_ = folder;
    rows_.clear();
    // At a root, parent_path gives the root itself, so no ".." row is offered there.
    if (folder.has_parent_path() && folder.parent_path() != folder) rows_.push_back({RowKind::Up, "..", {}, false});
    if (holdsGame(folder)) rows_.push_back({RowKind::Here, ". (this folder)", folder, true});
    std::vector<ListedFolder> folders;
    readable_ = listFolders(folder, folders);
    for (const ListedFolder& listed : folders)
      rows_.push_back({RowKind::Inside, onScreen(listed.name), listed.path, listed.holdsGame});
    chosen_ = 0;
    top_ = 0;
    // Without a mark, or with one that is not listed, the first row stays chosen.
    for (std::size_t row = 0; row < rows_.size(); ++row) {
      if (rows_[row].kind == RowKind::Inside && rows_[row].path.filename() == mark.filename() && !mark.empty())
        chosen_ = row;
    }
  }

  void goUp() {
    if (!folder_.has_parent_path() || folder_.parent_path() == folder_) return;
    // A copy, because lookIn overwrites folder_ and still needs the old folder afterwards as its
    // mark.
    const std::filesystem::path left = folder_;
    lookIn(folder_.parent_path(), left);
  }

  // What a key does; the folder chosen where it chooses one.
  std::optional<std::filesystem::path> take(const KeyPress& key) {
    const auto count = static_cast<int>(rows_.size());
    const auto move = [&](int by) {
      // The sum is signed so that it can pass either end before the clamp: up from row 0 gives -1,
      // held at 0; with 5 rows, page down from row 3 gives 22, held at 4.
      if (count > 0) chosen_ = static_cast<std::size_t>(std::clamp(static_cast<int>(chosen_) + by, 0, count - 1));
    };
    if (key == keys::up) move(-1);
    if (key == keys::down) move(1);
    if (key == keys::pageUp) move(-kListRows);
    if (key == keys::pageDown) move(kListRows);
    // Moving by the whole count reaches the first or last row from anywhere, thanks to the clamp.
    if (key == keys::home) move(-count);
    if (key == keys::end) move(count);
    if (key == keys::left || key == keys::backspace) goUp();
    if (count == 0) return std::nullopt;
    // A copy, because lookIn clears rows_ while it still uses the path passed to it.
    const PickerRow row = rows_[chosen_];
    if (key == keys::enter) {
      if (row.kind == RowKind::Up) goUp();
      // Tested before the descent: Enter on a folder with the game chooses it, and only Right
      // looks inside one.
      if (row.holdsGame) return row.path;
      if (row.kind == RowKind::Inside) lookIn(row.path, {});
    }
    if (key == keys::right) {
      if (row.kind == RowKind::Up) goUp();
      if (row.kind == RowKind::Inside) lookIn(row.path, {});
    }
    if (key.isCharacter() && key.code() > ' ' && key != keys::escape)
      jumpTo(static_cast<char>(key.upperCased().code()));
    return std::nullopt;
  }

  // The next folder after the chosen one whose name begins with the letter, in either case.
  void jumpTo(char letter) {
    // Starts after the chosen row and wraps round, so repeated presses go through all matches:
    // from row 2 of 5 it tries 3, 4, 0, 1 and last 2 itself.
    for (std::size_t step = 1; step <= rows_.size(); ++step) {
      const std::size_t row = (chosen_ + step) % rows_.size();
      const std::string& label = rows_[row].label;
      if (rows_[row].kind == RowKind::Inside && !label.empty() &&
          KeyPress::character(static_cast<std::uint8_t>(label.front())).upperCased().code() ==
              static_cast<std::uint8_t>(letter)) {
        chosen_ = row;
        return;
      }
    }
  }

  void print(int row, int colour, const std::string& text) {
    display_.moveCursor(row, 1);
    display_.setTextColour(colour);
    display_.printText(fitted(text, kColumns));
  }

  void draw() {
    display_.clearScreen();
    print(kTitleRow, kWhite, "Choose the game's folder (with STATIC)");
    std::string where = onScreen(utf8Name(folder_));
    // Keeps the end of a long path, which tells the open folder: at 40 columns a path of 50
    // characters shows "..." and its last 37.
    if (where.size() > static_cast<std::size_t>(kColumns)) where = "..." + where.substr(where.size() - (kColumns - 3));
    print(kFolderRow, kLightCyan, where);
    if (!readable_) {
      print(kNoteRow, kGrey, "This folder cannot be read");
    } else if (rows_.empty() || (rows_.size() == 1 && rows_.front().kind == RowKind::Up)) {
      print(kNoteRow, kGrey, "No folders here");
    }
    if (chosen_ < top_) top_ = chosen_;
    // Scrolls just far enough to make the chosen row the last one shown: row 25 with top_ at 0
    // gives 25 - 19 + 1 = 7, so rows 7 to 25 are drawn.
    if (chosen_ >= top_ + kListRows) top_ = chosen_ - kListRows + 1;
    for (int line = 0; line < kListRows && top_ + line < rows_.size(); ++line) {
      const std::size_t at = top_ + line;
      const PickerRow& row = rows_[at];
      const bool chosen = at == chosen_;
      std::string text = std::string(1, chosen ? kChosenMark : ' ') + ' ' + fitted(row.label, kNameColumns) + ' ';
      text += row.holdsGame ? kGameMark : std::string_view("      ");
      print(kFirstListRow + line, chosen ? kYellow : row.holdsGame ? kLightGreen : kGrey, text);
    }
    print(kTextRows - 1, kGrey, "Enter: open a game   Right: look inside");
    print(kTextRows, kGrey, "Left: up a folder    Esc: quit");
  }

  Display& display_;
  ModalLoop keys_;
  std::filesystem::path folder_;
  std::vector<PickerRow> rows_;
  std::size_t chosen_ = 0;
  std::size_t top_ = 0;
  bool readable_ = true;
};

}  // namespace

std::optional<std::filesystem::path> chooseGameFolder(Platform& platform, const std::filesystem::path& offered) {
  return Picker(platform).run(offered);
}

}  // namespace qzgfx
