#pragma once

#include <cstdint>

namespace qzgfx {

// What one keyboard poll returns: nothing, a character (code 1..255), or a
// special key, which the PC keyboard reports as NUL followed by its scan code.
// A close request means the user has gone (the window was closed, or a key
// script ran out); every loop that reads keys leaves through its own way out,
// and the key loop quits. The mouse wheel comes this way too, as a key of
// its own that only the key loop takes.
class KeyPress {
 public:
  constexpr KeyPress() = default;

  static constexpr KeyPress character(std::uint8_t code) { return {Kind::Character, code}; }
  static constexpr KeyPress extended(std::uint8_t scanCode) { return {Kind::Extended, scanCode}; }
  static constexpr KeyPress closeRequest() { return {Kind::CloseRequest, 0}; }
  // A turn of the mouse wheel, one notch: away from the user (up) or towards them (down).
  static constexpr KeyPress wheelUp() { return {Kind::Wheel, 0}; }
  static constexpr KeyPress wheelDown() { return {Kind::Wheel, 1}; }

  constexpr bool empty() const { return kind_ == Kind::Empty; }
  constexpr bool isCharacter() const { return kind_ == Kind::Character; }
  constexpr bool isExtended() const { return kind_ == Kind::Extended; }
  constexpr bool isCloseRequest() const { return kind_ == Kind::CloseRequest; }
  constexpr bool isWheel() const { return kind_ == Kind::Wheel; }
  // The character code, or the scan code of a special key.
  constexpr std::uint8_t code() const { return code_; }

  // Letters a to z become A to Z; every other key stays as it is.
  constexpr KeyPress upperCased() const {
    if (kind_ == Kind::Character && code_ >= 'a' && code_ <= 'z') return character(code_ - 'a' + 'A');
    return *this;
  }

  constexpr bool operator==(const KeyPress&) const = default;

 private:
  enum class Kind : std::uint8_t { Empty = 0, Character = 1, Extended = 2, CloseRequest = 3, Wheel = 4 };
  constexpr KeyPress(Kind kind, std::uint8_t code) : kind_(kind), code_(code) {}

  Kind kind_ = Kind::Empty;
  std::uint8_t code_ = 0;
};

namespace keys {

inline constexpr KeyPress backspace = KeyPress::character(8);
inline constexpr KeyPress tab = KeyPress::character(9);
inline constexpr KeyPress enter = KeyPress::character(13);
inline constexpr KeyPress escape = KeyPress::character(27);

inline constexpr KeyPress home = KeyPress::extended('G');
inline constexpr KeyPress up = KeyPress::extended('H');
inline constexpr KeyPress pageUp = KeyPress::extended('I');
inline constexpr KeyPress left = KeyPress::extended('K');
inline constexpr KeyPress right = KeyPress::extended('M');
inline constexpr KeyPress end = KeyPress::extended('O');
inline constexpr KeyPress down = KeyPress::extended('P');
inline constexpr KeyPress pageDown = KeyPress::extended('Q');
inline constexpr KeyPress insert = KeyPress::extended('R');
inline constexpr KeyPress deleteKey = KeyPress::extended('S');

// F1 to F10 are the scan codes 59 to 68.
constexpr KeyPress function(int number) { return KeyPress::extended(static_cast<std::uint8_t>(58 + number)); }
inline constexpr KeyPress f1 = function(1);
inline constexpr KeyPress f2 = function(2);
inline constexpr KeyPress f3 = function(3);

inline constexpr KeyPress wheelUp = KeyPress::wheelUp();
inline constexpr KeyPress wheelDown = KeyPress::wheelDown();

}  // namespace keys
}  // namespace qzgfx
