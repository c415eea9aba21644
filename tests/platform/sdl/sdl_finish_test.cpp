/*
 * Checks what finish leaves behind: no window, and the text screen written to the given stream as
 * UTF-8. Each case draws through its own function, and one test body then finishes the platform
 * and compares the output.
 */
#include <sstream>
#include <string>

#include "sdl_test_support.h"

namespace qzgfx {
namespace {

struct FinishCase {
  std::string name;
  // A plain function pointer, so the lambdas in the table can capture nothing.
  void (*draw)(Display& display);
  std::string expected;
};

void PrintTo(const FinishCase& c, std::ostream* out) { *out << c.name; }

const FinishCase kFinishCases[] = {
    {"TextScreenRowsUpToTheLastNonBlankOne",
     [](Display& display) {
       display.leaveToTextMode();
       // The blanks at the end are dropped, while the empty row and the leading blanks that follow
       // are kept.
       display.printLine("Hello  ");
       display.printLine("");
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
       // Rows and columns count from 1, so 24 line feeds and 77 blanks come before the text.
       display.moveCursor(25, 78);
       display.printText("end");
     },
     std::string(24, '\n') + std::string(77, ' ') + "end\n"},
    {"EmptyStartUpScreen", [](Display&) {}, ""},
    {"EmptyTextScreen", [](Display& display) { display.leaveToTextMode(); }, ""},
    {"GraphicsScreen",
     [](Display& display) {
       display.enterGraphicsMode();
       // Text drawn in graphics mode is not written out.
       display.printLine("only in the window");
     },
     ""},
};

class SdlFinish : public testing::SdlPlatformTest, public ::testing::WithParamInterface<FinishCase> {};

TEST_P(SdlFinish, ClosesTheWindowAndWritesTheTextScreen) {
  GetParam().draw(platform.display());
  platform.pollKey();
  std::ostringstream out;
  platform.finish(out);
  EXPECT_EQ(testing::platformWindow(), nullptr);
  EXPECT_EQ(out.str(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Screens, SdlFinish, ::testing::ValuesIn(kFinishCases));

}  // namespace
}  // namespace qzgfx
