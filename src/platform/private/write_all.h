#pragma once

#include <cstdint>
#include <span>

namespace qzgfx {

// Writes all the bytes to the descriptor, going on after a write that was
// interrupted or took only a part; false when a write fails. Each system's
// files define it (posix_files.cpp, windows_files.cpp).
bool writeAll(int descriptor, std::span<const std::uint8_t> bytes);

}  // namespace qzgfx
