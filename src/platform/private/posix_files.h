#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <span>

// The system calls that the output file and the working file both make.
namespace qzgfx {

// Writes all the bytes, going on after an interrupted write.
bool writeAll(int descriptor, std::span<const std::uint8_t> bytes);

bool sameFile(const struct stat& a, const struct stat& b);

}  // namespace qzgfx
