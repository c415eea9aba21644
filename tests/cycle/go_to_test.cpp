/*
 * Drives the viewer's go-to prompts with typed answers and checks the type and frame that the
 * status row shows afterwards. The fixture's archive has a gap at entries 8 and 9, so an answer
 * can also land on an empty entry. Each run starts at entry 0, and the keys before the prompt set
 * both the current position and the direction of the last step, which decides where a landing on
 * the gap ends up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_folder.h"

namespace qzgfx {
namespace {

using fixtures::countingShape;
using fixtures::GameFolder;
using fixtures::joined;
using fixtures::pressing;
using fixtures::runViewerIn;
using fixtures::testPalette;
using fixtures::typing;

// The goTo key opens the prompt, F2 for a type or F3 for a frame. An empty answer stands for
// pressing Enter at once.
struct GoToCase {
  std::string name;
  KeyScript before;  // keys pressed before the go-to key
  KeyPress goTo;
  std::string answer;
  std::string statusRow;
};

void PrintTo(const GoToCase& c, std::ostream* out) { *out << c.name; }

class GoToFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.writePalette(testPalette());
    // Entries 0..19 with three frames each, but for the empty entries 8 and 9.
    std::vector<EncodedEntry> entries(20);
    for (int entry = 0; entry < 20; ++entry) entries[entry] = countingShape(3, 40 + entry);
    // Two neighbouring gaps, so that leaving them takes more than one step in one of the
    // directions.
    entries[8] = entries[9] = std::nullopt;
    folder.writeArchive("QZSHAPES.FLX", entries);
  }

  GameFolder folder;
};

class GoToTest : public GoToFixture, public ::testing::WithParamInterface<GoToCase> {};

// Five steps up from entry 0. The last movement is upward, which the cases about empty types rely
// on.
const KeyScript kToEntry5 = pressing({KeyPress::character(']'), KeyPress::character(']'), KeyPress::character(']'),
                                      KeyPress::character(']'), KeyPress::character(']')});

TEST_P(GoToTest, ShowsTheTypeOrFrameAsked) {
  const GoToCase& c = GetParam();
  const auto run =
      runViewerIn(folder, joined({c.before, pressing({c.goTo}), typing(c.answer), pressing({keys::enter})}));
  EXPECT_EQ(run.trimmedText(24), c.statusRow);
}

// Halves round to the even number, so 3.5 gives 4 and 2.5 gives 2. The last type is 19: 25 gives
// 0, while -1 and 99999 give 19. Type 8 is empty, and after moving up the viewer goes on to 10;
// type 9 after a step to the left goes down past 8 to 7. With frames 0 to 2, frame 3 becomes frame
// 0 of type 6, and -4 becomes frame 2 of type 4. An answer of one space counts as empty.
INSTANTIATE_TEST_SUITE_P(
    Answers, GoToTest,
    ::testing::Values(GoToCase{"TypeTwelve", kToEntry5, keys::f2, "12", "Type: 12/19  Frame: 0/2"},
                      GoToCase{"TypeHalfUp", kToEntry5, keys::f2, "3.5", "Type: 4/19  Frame: 0/2"},
                      GoToCase{"TypeHalfToEven", kToEntry5, keys::f2, "2.5", "Type: 2/19  Frame: 0/2"},
                      GoToCase{"TypeFromNoNumber", kToEntry5, keys::f2, "abc", "Type: 0/19  Frame: 0/2"},
                      GoToCase{"TypeMinusOneIsTheLast", kToEntry5, keys::f2, "-1", "Type: 19/19  Frame: 0/2"},
                      GoToCase{"TypeOutOfRangeIsTheLast", kToEntry5, keys::f2, "99999", "Type: 19/19  Frame: 0/2"},
                      GoToCase{"TypeAboveTheLastIsZero", kToEntry5, keys::f2, "25", "Type: 0/19  Frame: 0/2"},
                      GoToCase{"EmptyTypeAfterRightGoesUp", kToEntry5, keys::f2, "8", "Type: 10/19  Frame: 0/2"},
                      GoToCase{"EmptyTypeAfterLeftGoesDown", joined({kToEntry5, pressing({keys::right, keys::left})}),
                               keys::f2, "9", "Type: 7/19  Frame: 0/2"},
                      GoToCase{"EmptyAnswerChangesNothing", joined({kToEntry5, pressing({keys::right})}), keys::f2, "",
                               "Type: 5/19  Frame: 1/2"},
                      GoToCase{"FrameTwo", kToEntry5, keys::f3, "2", "Type: 5/19  Frame: 2/2"},
                      GoToCase{"FrameAboveTheLastIsTheNextType", kToEntry5, keys::f3, "3", "Type: 6/19  Frame: 0/2"},
                      GoToCase{"NegativeFrameIsTheLastOfThePreviousType", kToEntry5, keys::f3, "-4",
                               "Type: 4/19  Frame: 2/2"},
                      GoToCase{"EmptyFrameAnswerChangesNothing", kToEntry5, keys::f3, " ", "Type: 5/19  Frame: 0/2"}),
    [](const ::testing::TestParamInfo<GoToCase>& info) { return info.param.name; });

// An empty answer puts the status line back and draws no frame.
TEST_F(GoToFixture, AnEmptyAnswerOnlyRedrawsTheStatusLine) {
  const auto before = runViewerIn(folder, kToEntry5);
  // Opens the frame prompt and leaves it with no answer; the picture must then equal the one from
  // before the prompt, pixel for pixel.
  const auto after = runViewerIn(folder, joined({kToEntry5, pressing({keys::f3, keys::enter})}));
  EXPECT_EQ(after.screen().pixels(), before.screen().pixels());
  // The only rows written after the prompt are the status rows.
  const auto prompted = runViewerIn(folder, joined({kToEntry5, pressing({keys::f3})}));
  // The prompt itself may change only what lies from y = 184 down, where the status rows are, so
  // the part above is compared with the prompt still open.
  for (int y = 0; y < 184; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(prompted.pixel(x, y), before.pixel(x, y));
}

}  // namespace
}  // namespace qzgfx
