#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <span>

#include "platform/file_identity.h"

// The system calls that the files and folders of the platform share.
namespace qzgfx {

// Writes all the bytes, going on after an interrupted write.
bool writeAll(int descriptor, std::span<const std::uint8_t> bytes);

bool sameFile(const struct stat& a, const struct stat& b);

FileIdentity identityOf(const struct stat& status);

}  // namespace qzgfx
