#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>

#include "platform/file_identity.h"

// What the Windows forms of the output file and the output folder both ask
// of a name: where a symbolic link there leads, and which file a handle is.
namespace qzgfx::windows {

// Where a symbolic link at the name leads, one step; nothing for a link of
// another kind (a junction, a cloud file) or one that cannot be read.
std::optional<std::filesystem::path> linkTarget(const std::filesystem::path& path);

// Which file the handle is, whatever names it has.
FileIdentity identityOf(HANDLE handle);

}  // namespace qzgfx::windows
