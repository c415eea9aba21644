// The input is a line typed at a status prompt: it is read as the prompt's
// text item, and that item and the whole line as the number F2 and F3 go to.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_target.h"
#include "panels/answer_number.h"
#include "panels/text_item.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view line) {
  std::fprintf(stderr, "%s, for the line \"%.*s\"\n", what, static_cast<int>(line.size()), line.data());
  std::abort();
}

// An item read from a line, typed again between double quotes, reads back
// unchanged; one that needed no quotes reads back unchanged as it is.
void checkItemTypedAgain(std::string_view line, const std::string& item) {
  if (item.size() > line.size()) fail("the item is longer than its line", line);
  if (item.find('"') != std::string::npos) return;
  if (qzgfx::readTextItem("\"" + item + "\"") != item) fail("the item in quotes reads differently", line);
  const bool needsQuotes =
      item.find(',') != std::string::npos || item.starts_with(' ') || item.ends_with(' ') || item.empty();
  if (!needsQuotes && qzgfx::readTextItem(item) != item) fail("the item typed again reads differently", line);
}

// Blanks anywhere in an answer are ignored, also one put in the middle.
void checkBlanksIgnored(std::string_view answer) {
  const std::int16_t number = qzgfx::readAnswerNumber(answer);
  for (const char blank : {' ', '\t', '\n'}) {
    std::string spaced(answer);
    spaced.insert(spaced.size() / 2, 1, blank);
    if (qzgfx::readAnswerNumber(spaced) != number) fail("a blank changes the number", answer);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  checkBlanksIgnored(line);
  if (const auto item = qzgfx::readTextItem(line)) {
    checkItemTypedAgain(line, *item);
    checkBlanksIgnored(*item);
  }
  return 0;
}
