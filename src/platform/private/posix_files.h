#pragma once

#include <sys/stat.h>

#include "platform/file_identity.h"
#include "platform/private/write_all.h"

// The system calls that the POSIX forms of the platform's files and folders
// share.
namespace qzgfx {

bool sameFile(const struct stat& a, const struct stat& b);

FileIdentity identityOf(const struct stat& status);

}  // namespace qzgfx
