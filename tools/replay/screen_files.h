#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.h"

namespace qzgfx {

enum class ScreenFileFormat { Bmp = 0, Png = 1, Raw = 2 };

// The format a screen file's extension asks for (.bmp, .png or .raw); PNG
// for "-", standard output.
std::optional<ScreenFileFormat> screenFileFormat(const std::string& path);

// The 320x200 graphics screen in its colours as a file of the given format.
std::vector<std::uint8_t> encodeScreen(const Display& screen, ScreenFileFormat format);

// The 25 text rows as UTF-8 lines.
std::string encodeScreenText(const Display& screen);

}  // namespace qzgfx
