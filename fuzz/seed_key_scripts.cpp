/*
 * Builds key-press inputs by writing each session as a string in which one byte is one key.
 * Special keys come from one-byte constants, typed text stands as itself, and keys joins both into
 * a script. keyScriptSeeds writes a script per area, strings most of them together into a long
 * one, adds short ones that end in the close byte, and turns each into a named Seed.
 */
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "key_bytes.h"
#include "seeds.h"

namespace qzgfx::fuzz {
namespace {

// With parentheses this is a count and a character, so one byte; braces would give two, the 1 and
// the key.
std::string k(KeyByte key) { return std::string(1, static_cast<char>(key)); }

// These are filled in at program start, so keyScriptSeeds must not be called from another file's
// static initializer, which could run while they are still empty.
const std::string left = k(KeyByte::Left), right = k(KeyByte::Right), up = k(KeyByte::Up), down = k(KeyByte::Down),
                  home = k(KeyByte::Home), end = k(KeyByte::End), f1 = k(KeyByte::F1), f2 = k(KeyByte::F2),
                  f3 = k(KeyByte::F3), enter = k(KeyByte::Enter), esc = k(KeyByte::Escape),
                  backspace = k(KeyByte::Backspace), tab = k(KeyByte::Tab), deleteKey = k(KeyByte::Delete),
                  idle = k(KeyByte::LongIdle), close = k(KeyByte::CloseRequest);

// The keys and typed texts one after another.
std::string keys(std::initializer_list<std::string_view> parts) {
  std::string script;
  for (const std::string_view part : parts) script += part;
  return script;
}

}  // namespace

std::vector<Seed> keyScriptSeeds() {
  const std::string navigation = keys({right, right, left, end, home, "]", "[", "[", right, right, right, left});
  const std::string help = keys({f1, "x", f1, esc});
  // Whole numbers, a &H form, a negative, a fraction, and once no text at all, where Enter follows
  // F2 directly.
  const std::string goTo = keys({f2,   "12",  enter, f3,    "3", enter,   f2,    "&H1F", enter, f3,
                                 "-1", enter, f2,    enter, f3,  "99999", enter, f2,     "3.5", enter});
  const std::string promptEditing =
      keys({f2, "123", backspace, "4", deleteKey, left, tab, esc, "\"  7  \"", enter, f2, "1,2", enter, "3", enter});
  // The temporary of 300 sevens lives until the full expression ends, so the view of it is valid
  // while keys copies it.
  const std::string longLine = keys({f3, std::string(300, '7'), enter});
  const std::string colourPicker =
      keys({"B", right, right, down, up, left, idle, enter, "b", esc, "B", down, idle, enter});
  const std::string info = keys({"I", "x", right, "i", esc});
  const std::string archives = keys({"F2", right, "]I", "x", "F3", end, "f4x", esc, "F1"});
  const std::string linesAndBox = keys({"CA", right, "ca"});
  const std::string saveArea =
      keys({"D", right, right, down, down, idle, enter, left, up, enter, "Ad", esc, "D", enter, esc, up, enter, enter});
  const std::string save = keys({"Spicture", enter, "s", enter, "Sname with blanks", enter});
  // Names too long for the file system: the saves fail with their message.
  const std::string longName(252, 'n');
  const std::string failedSaves = keys({"S", longName, enter, "x", "TV", longName, enter, "x"});
  const std::string tags = keys({"T", right, "T]TNNPpTET", right, "TVbatch", enter, "ev"});
  const std::string tagsInAnotherArchive = keys({"]]", end, "T[TF3NPVfonts", enter, "F2n"});
  // The script "everything" leaves out the long line and the failed saves, and ends with an
  // escape.
  const std::vector<std::pair<std::string, std::string>> scripts = {
      {"navigation", navigation},
      {"help", help},
      {"go-to", goTo},
      {"prompt-editing", promptEditing},
      {"long-line", longLine},
      {"colour-picker", colourPicker},
      {"info", info},
      {"archives", archives},
      {"lines-and-box", linesAndBox},
      {"save-area", saveArea},
      {"save", save},
      {"failed-saves", failedSaves},
      {"tags", tags},
      {"tags-in-another-archive", tagsInAnotherArchive},
      {"everything", keys({navigation, help, goTo, promptEditing, colourPicker, info, archives, linesAndBox, saveArea,
                           save, tags, tagsInAnotherArchive, esc})},
      {"closed-in-prompt", keys({f2, "12", close})},
      {"closed-in-picker", keys({"B", right, close})},
      {"closed-in-menu", keys({"F", close})},
      {"closed-in-help", keys({f1, close})},
      {"closed-in-save-area", keys({"D", right, enter, close})},
      {"closed-in-save-prompt", keys({"Shalf", close})},
  };
  std::vector<Seed> seeds;
  seeds.reserve(std::size(scripts));
  // Each char is converted to a byte; values from 128 up, negative where char is signed, come back
  // unchanged because the conversion is modulo 256.
  for (const auto& [name, script] : scripts) seeds.push_back({name, {script.begin(), script.end()}});
  return seeds;
}

}  // namespace qzgfx::fuzz
