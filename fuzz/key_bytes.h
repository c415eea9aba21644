#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/headless/key_script.h"

namespace qzgfx::fuzz {

// Bytes below 32 that stand for a key other than their own character. Every
// other byte is the character of its code, typed, except the two path
// separators (see keyScriptFromBytes). Backspace, Tab, Enter and Esc are
// their own characters.
enum class KeyByte : std::uint8_t {
  IdlePoll = 0,
  LongIdle = 1,
  Left = 2,
  Right = 3,
  Home = 4,
  End = 5,
  Up = 6,
  Down = 7,
  Backspace = 8,
  Tab = 9,
  F1 = 10,
  F2 = 11,
  F3 = 12,
  Enter = 13,
  PageUp = 14,
  PageDown = 15,
  Insert = 16,
  Delete = 17,
  F4 = 18,
  F10 = 19,
  Escape = 27,
  CloseRequest = 31,
};

// Polls that find no key, for one LongIdle byte: long enough for a flashing
// colour to come round more than once.
inline constexpr std::int64_t kLongIdlePolls = 600;
// Keys of one input; the bytes after them are not read.
inline constexpr std::size_t kMostKeys = 2048;
// Batch exports one input may start; each can write a hundred files, so
// later V presses stand for an idle poll to keep every run short.
inline constexpr int kMostBatchStarts = 2;

// The keys a user presses, one a byte. A "/" or "\" types "_" instead, so
// that a name typed for a saved file never leaves the current folder.
KeyScript keyScriptFromBytes(std::span<const std::uint8_t> bytes);

}  // namespace qzgfx::fuzz
