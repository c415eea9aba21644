#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qzgfx {

// One picture of a Windows icon: a square PNG of the given side (1 to 256).
struct IconImage {
  int side = 0;
  std::span<const std::uint8_t> png;
};

// A Windows icon file (.ico) that holds the pictures as they are, PNG in
// each entry, as Windows has read them since Vista; Explorer and the task
// bar pick the size they show.
std::vector<std::uint8_t> iconFile(std::span<const IconImage> images);

}  // namespace qzgfx
