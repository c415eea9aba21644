/*
 * Checks how SDL events turn into the key presses the viewer polls for. The tests push events into
 * SDL's queue and read the result from the platform, either all that wait or one poll at a time. A
 * table covers single events; the tests after it cover what depends on order and state: fast
 * typing, the full screen toggle, and close requests, which answer every poll once they have been
 * reached.
 */
#include <csignal>
#include <string>
#include <vector>

#include "sdl_test_support.h"

namespace qzgfx {
namespace {

using fixtures::keyDown;
using fixtures::push;
using fixtures::SdlPlatformTest;
using fixtures::textInput;
using fixtures::waitingKeys;
using fixtures::windowEvent;

// The expected keys are a list because one event can give none, one or several: the text "x4"
// gives two.
struct KeyCase {
  std::string name;
  SDL_Event event;
  std::vector<KeyPress> expected;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

std::vector<KeyCase> keyCases() {
  // F1 to F10 have the codes 59 to 68 in one run, but F11 and F12 do not go on from there, so they
  // are named apart.
  const KeyPress f11 = KeyPress::extended(133);
  const KeyPress f12 = KeyPress::extended(134);
  return {
      {"Left", keyDown(SDLK_LEFT, SDL_SCANCODE_LEFT), {keys::left}},
      {"Right", keyDown(SDLK_RIGHT, SDL_SCANCODE_RIGHT), {keys::right}},
      {"Up", keyDown(SDLK_UP, SDL_SCANCODE_UP), {keys::up}},
      {"Down", keyDown(SDLK_DOWN, SDL_SCANCODE_DOWN), {keys::down}},
      {"Home", keyDown(SDLK_HOME, SDL_SCANCODE_HOME), {keys::home}},
      {"End", keyDown(SDLK_END, SDL_SCANCODE_END), {keys::end}},
      {"PageUp", keyDown(SDLK_PAGEUP, SDL_SCANCODE_PAGEUP), {keys::pageUp}},
      {"PageDown", keyDown(SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN), {keys::pageDown}},
      {"Insert", keyDown(SDLK_INSERT, SDL_SCANCODE_INSERT), {keys::insert}},
      {"Delete", keyDown(SDLK_DELETE, SDL_SCANCODE_DELETE), {keys::deleteKey}},
      {"F1", keyDown(SDLK_F1, SDL_SCANCODE_F1), {KeyPress::extended(59)}},
      {"F10", keyDown(SDLK_F10, SDL_SCANCODE_F10), {KeyPress::extended(68)}},
      {"F11", keyDown(SDLK_F11, SDL_SCANCODE_F11), {f11}},
      {"F12", keyDown(SDLK_F12, SDL_SCANCODE_F12), {f12}},
      {"Enter", keyDown(SDLK_RETURN, SDL_SCANCODE_RETURN), {keys::enter}},
      {"KeypadEnter", keyDown(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NUM), {keys::enter}},
      {"Esc", keyDown(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), {keys::escape}},
      {"Backspace", keyDown(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE), {keys::backspace}},
      {"Tab", keyDown(SDLK_TAB, SDL_SCANCODE_TAB), {keys::tab}},
      {"HeldKeyRepeats", keyDown(SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_NONE, 1), {keys::right}},
      {"AltDoesNotHideACursorKey", keyDown(SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_LALT), {keys::left}},
      // Without NumLock the keypad is a second cursor block.
      {"Keypad4", keyDown(SDLK_KP_4, SDL_SCANCODE_KP_4), {keys::left}},
      {"Keypad6", keyDown(SDLK_KP_6, SDL_SCANCODE_KP_6), {keys::right}},
      {"Keypad8", keyDown(SDLK_KP_8, SDL_SCANCODE_KP_8), {keys::up}},
      {"Keypad2", keyDown(SDLK_KP_2, SDL_SCANCODE_KP_2), {keys::down}},
      {"Keypad7", keyDown(SDLK_KP_7, SDL_SCANCODE_KP_7), {keys::home}},
      {"Keypad1", keyDown(SDLK_KP_1, SDL_SCANCODE_KP_1), {keys::end}},
      {"Keypad9", keyDown(SDLK_KP_9, SDL_SCANCODE_KP_9), {keys::pageUp}},
      {"Keypad3", keyDown(SDLK_KP_3, SDL_SCANCODE_KP_3), {keys::pageDown}},
      {"Keypad0", keyDown(SDLK_KP_0, SDL_SCANCODE_KP_0), {keys::insert}},
      {"KeypadPeriod", keyDown(SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD), {keys::deleteKey}},
      // With NumLock the digit arrives as text, so the key itself gives nothing.
      {"Keypad4WithNumLock", keyDown(SDLK_KP_4, SDL_SCANCODE_KP_4, KMOD_NUM), {}},
      // Letters arrive as text; their key-downs must not add a second key.
      {"LetterKeyDown", keyDown(SDLK_a, SDL_SCANCODE_A), {}},
      {"ShiftKeyDown", keyDown(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT), {}},
      {"TextOpeningBracket", textInput("["), {KeyPress::character('[')}},
      {"TextClosingBracket", textInput("]"), {KeyPress::character(']')}},
      {"TextLowerCase", textInput("a"), {KeyPress::character('a')}},
      {"TextUpperCase", textInput("A"), {KeyPress::character('A')}},
      {"TextAccentedLetter", textInput("\xC3\xA9"), {KeyPress::character(130)}},
      {"TextSeveralCharacters", textInput("x4"), {KeyPress::character('x'), KeyPress::character('4')}},
      {"TextOutsideTheCodePage", textInput("\xE2\x82\xAC"), {}},
      {"TextNotUtf8", textInput("\xFF"), {}},
      {"WheelUp", fixtures::wheelTurn(1), {keys::wheelUp}},
      {"WheelDown", fixtures::wheelTurn(-1), {keys::wheelDown}},
      {"WheelUpTwoNotches", fixtures::wheelTurn(2), {keys::wheelUp, keys::wheelUp}},
      // Natural scrolling turns the wheel's numbers round; the wheel away from the user is still up.
      {"WheelUpFlipped", fixtures::wheelTurn(-1, SDL_MOUSEWHEEL_FLIPPED), {keys::wheelUp}},
      {"WheelDownFlipped", fixtures::wheelTurn(1, SDL_MOUSEWHEEL_FLIPPED), {keys::wheelDown}},
      // A wheel turned sideways, or less than a notch, steps nothing.
      {"WheelSideways", fixtures::wheelTurn(0), {}},
  };
}

class SdlKeyMapping : public SdlPlatformTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SdlKeyMapping, GivesThePcKey) {
  push(GetParam().event);
  // The whole list of waiting keys is compared, so a key too many fails as surely as a missing
  // one.
  EXPECT_EQ(waitingKeys(platform), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Keys, SdlKeyMapping, ::testing::ValuesIn(keyCases()),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

using SdlKeyQueue = SdlPlatformTest;

TEST_F(SdlKeyQueue, KeysTypedFasterThanTheyArePolledAllArriveInOrder) {
  std::vector<KeyPress> expected;
  // Text and key-down events take turns, 200 in all, so handling one kind ahead of the other would
  // break the order. Round 0 gives "[" and right, round 1 gives "]" and right.
  for (int round = 0; round < 100; ++round) {
    push(textInput(round % 2 == 0 ? "[" : "]"));
    push(keyDown(SDLK_RIGHT, SDL_SCANCODE_RIGHT));
    expected.insert(expected.end(), {KeyPress::character(round % 2 == 0 ? '[' : ']'), keys::right});
  }
  EXPECT_EQ(waitingKeys(platform), expected);
}

TEST_F(SdlKeyQueue, AltEnterTogglesFullScreenWithoutReachingTheViewer) {
  // Asks SDL anew on each call, since the state changes during the test. SDL's flag for desktop
  // full screen contains this bit as well, so either kind counts.
  const auto fullscreen = [] { return (SDL_GetWindowFlags(fixtures::platformWindow()) & SDL_WINDOW_FULLSCREEN) != 0; };
  push(keyDown(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT));
  // Escape follows the toggle, to show that only Alt+Enter is swallowed and the key behind it
  // still arrives. The window is looked at after the polling, because that is what takes the
  // events.
  push(keyDown(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE));
  EXPECT_EQ(waitingKeys(platform), std::vector{keys::escape});
  EXPECT_TRUE(fullscreen());

  // Held down, it repeats; that must not flip the window back and forth.
  push(keyDown(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_RALT, 1));
  EXPECT_EQ(waitingKeys(platform), std::vector<KeyPress>{});
  EXPECT_TRUE(fullscreen());

  // The keypad's Enter works the toggle too, and a new press, not a repeat, leaves full screen
  // again.
  push(keyDown(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_LALT));
  EXPECT_EQ(waitingKeys(platform), std::vector<KeyPress>{});
  EXPECT_FALSE(fullscreen());
}

SDL_Event quitEvent() {
  // Zeroed first, so that no field of the event is left undefined.
  SDL_Event event{};
  event.type = SDL_QUIT;
  return event;
}

// A closed terminal: the keys already typed still come, then the viewer is
// asked to close, as SIGTERM and SIGINT ask it.
TEST_F(SdlKeyQueue, AClosedTerminalAsksToCloseOnceTheKeysBeforeItAreTaken) {
  push(keyDown(SDLK_LEFT, SDL_SCANCODE_LEFT));
  // By default this signal ends the process, so the platform must be handling it by now. raise
  // returns only after a handler has run, so the request is already in when the first poll is
  // made, and the left key must still come before it.
  ASSERT_EQ(::raise(SIGHUP), 0);
  EXPECT_EQ(platform.pollKey(), keys::left);
  // Polled three times because the request is not used up by being read.
  for (int poll = 0; poll < 3; ++poll) EXPECT_EQ(platform.pollKey(), KeyPress::closeRequest()) << poll;
}

// One way in which SDL reports that the viewer is to close.
struct CloseCase {
  std::string name;
  SDL_Event event;
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

class SdlClosing : public SdlPlatformTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(SdlClosing, KeysBeforeItComeFirstThenEveryPollAsksToClose) {
  push(keyDown(SDLK_LEFT, SDL_SCANCODE_LEFT));
  push(GetParam().event);
  // Keys pushed after the close event must never come out: each later poll gives the close
  // request, neither right nor "a".
  push(keyDown(SDLK_RIGHT, SDL_SCANCODE_RIGHT));
  push(textInput("a"));
  EXPECT_EQ(platform.pollKey(), keys::left);
  for (int poll = 0; poll < 3; ++poll) EXPECT_EQ(platform.pollKey(), KeyPress::closeRequest()) << poll;
}

// The application's quit event and the close event of its window must have the same effect.
INSTANTIATE_TEST_SUITE_P(Events, SdlClosing,
                         ::testing::Values(CloseCase{"Quit", quitEvent()},
                                           CloseCase{"WindowClose", windowEvent(SDL_WINDOWEVENT_CLOSE)}));

}  // namespace
}  // namespace qzgfx
