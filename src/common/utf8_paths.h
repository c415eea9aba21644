#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qzgfx {

// The programs' text is UTF-8: their arguments, the names typed at the
// prompts, their messages and their JSON. The system names files by paths.
// These turn one into the other without std::filesystem::path's own
// conversions of narrow text, which on Windows go through the ANSI code page
// and lose every character outside it; on POSIX they change nothing.
std::filesystem::path pathFromUtf8(std::string_view text);
std::string utf8Name(const std::filesystem::path& path);

}  // namespace qzgfx
