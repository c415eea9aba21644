/*
 * Each case draws on a fresh Display, and the one test compares what exitText makes of it with the
 * UTF-8 expected. Cases that call no mode method test the screen a Display starts with. A row that
 * is given ends in a newline, but an empty screen gives no text at all.
 */
#include "platform/text_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace qzgfx {
namespace {

struct ExitTextCase {
  std::string name;
  void (*draw)(Display& display);
  std::string expected;
};

void PrintTo(const ExitTextCase& c, std::ostream* out) { *out << c.name; }

const ExitTextCase kExitTextCases[] = {
    {"TextScreenRowsUpToTheLastNonBlankOne",
     [](Display& display) {
       display.leaveToTextMode();
       display.printLine("Hello  ");
       display.printLine("");
       // Trailing blanks go while leading ones stay, and byte 0x82 becomes the two UTF-8 bytes of
       // é.
       display.printLine("  caf\x82 \xB0");
     },
     "Hello\n\n  caf\xC3\xA9 \xE2\x96\x91\n"},
    {"StartUpScreenAsItWasFound",
     [](Display& display) {
       display.printLine("STATIC\\QZPAL.PAL not found!");
       display.printLine("Make sure");
     },
     "STATIC\\QZPAL.PAL not found!\nMake sure\n"},
    {"TheBottomRow",
     [](Display& display) {
       display.leaveToTextMode();
       // Rows and columns count from 1: the 24 empty rows above give 24 newlines, and column 78
       // leaves 77 spaces.
       display.moveCursor(25, 78);
       display.printText("end");
     },
     std::string(24, '\n') + std::string(77, ' ') + "end\n"},
    {"EmptyStartUpScreen", [](Display&) {}, ""},
    {"EmptyTextScreen", [](Display& display) { display.leaveToTextMode(); }, ""},
    {"GraphicsScreen",
     [](Display& display) {
       display.enterGraphicsMode();
       display.printLine("only in the window");
     },
     ""},
};

class ExitText : public ::testing::TestWithParam<ExitTextCase> {};

// What the terminal shows after the program: the text screen's rows as
// UTF-8, up to the last one that holds anything.
TEST_P(ExitText, IsTheTextScreenUpToItsLastRowInUse) {
  Display display;
  GetParam().draw(display);
  EXPECT_EQ(exitText(display), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Screens, ExitText, ::testing::ValuesIn(kExitTextCases));

}  // namespace
}  // namespace qzgfx
