#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qzgfx {

// Numbers in the game's files and in BMP files are little-endian.
inline void putUInt16(std::span<std::uint8_t> out, std::size_t at, std::uint32_t value) {
  out[at] = static_cast<std::uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

inline void putUInt32(std::span<std::uint8_t> out, std::size_t at, std::uint32_t value) {
  putUInt16(out, at, value & 0xFFFF);
  putUInt16(out, at + 2, value >> 16);
}

}  // namespace qzgfx
