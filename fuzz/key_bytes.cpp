/*
 * Turns input bytes into a key script, one item for one byte, so a script is as long as the input
 * up to the cap. Bytes below 32 go through a switch that yields special keys, a close request or
 * polls without a key. The rest are typed as characters, except path separators and surplus V
 * presses, which are replaced.
 */
#include "key_bytes.h"

#include <algorithm>

namespace qzgfx::fuzz {
namespace {

constexpr std::uint8_t kFirstCharacter = 32;

KeyScriptItem idle(std::int64_t polls) { return {KeyPress{}, polls}; }
KeyScriptItem press(KeyPress key) { return {key, 0}; }

// A value without an enumerator, such as 20, matches no case and is typed as its own character by
// the last return.
KeyScriptItem controlKey(std::uint8_t byte) {
  switch (static_cast<KeyByte>(byte)) {
    case KeyByte::IdlePoll:
      return idle(1);
    case KeyByte::LongIdle:
      return idle(kLongIdlePolls);
    case KeyByte::Left:
      return press(keys::left);
    case KeyByte::Right:
      return press(keys::right);
    case KeyByte::Home:
      return press(keys::home);
    case KeyByte::End:
      return press(keys::end);
    case KeyByte::Up:
      return press(keys::up);
    case KeyByte::Down:
      return press(keys::down);
    case KeyByte::F1:
      return press(keys::f1);
    case KeyByte::F2:
      return press(keys::f2);
    case KeyByte::F3:
      return press(keys::f3);
    case KeyByte::PageUp:
      return press(keys::pageUp);
    case KeyByte::PageDown:
      return press(keys::pageDown);
    case KeyByte::Insert:
      return press(keys::insert);
    case KeyByte::Delete:
      return press(keys::deleteKey);
    case KeyByte::F4:
      return press(keys::function(4));
    case KeyByte::F10:
      return press(keys::function(10));
    case KeyByte::CloseRequest:
      return press(KeyPress::closeRequest());
    case KeyByte::Backspace:
    case KeyByte::Tab:
    case KeyByte::Enter:
    case KeyByte::Escape:
      break;
  }
  // Backspace, Tab, Enter, Esc and the other control characters a keyboard gives.
  return press(KeyPress::character(byte));
}

}  // namespace

KeyScript keyScriptFromBytes(std::span<const std::uint8_t> bytes) {
  KeyScript script;
  int batchStarts = 0;
  // first() requires a count no larger than the span, hence the smaller of the two lengths.
  for (const std::uint8_t byte : bytes.first(std::min(bytes.size(), kMostKeys))) {
    if (byte < kFirstCharacter) {
      script.push_back(controlKey(byte));
    } else if (byte == '/' || byte == '\\') {
      script.push_back(press(KeyPress::character('_')));
    } else if ((byte == 'V' || byte == 'v') && ++batchStarts > kMostBatchStarts) {
      // The count rises on V or v alone: with a limit of 2, two are typed and the third becomes an
      // idle poll.
      script.push_back(idle(1));
    } else {
      script.push_back(press(KeyPress::character(byte)));
    }
  }
  return script;
}

}  // namespace qzgfx::fuzz
