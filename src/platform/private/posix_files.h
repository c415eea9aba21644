#pragma once

#include <sys/stat.h>

#include "platform/private/write_all.h"

// The system calls that the POSIX forms of the output file and the working
// file both make.
namespace qzgfx {

bool sameFile(const struct stat& a, const struct stat& b);

}  // namespace qzgfx
