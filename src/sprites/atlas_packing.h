#pragma once

#include <cstddef>
#include <vector>

namespace qzgfx::sprites {

// A rectangle to place on a page, as large as its picture and the padding.
struct AtlasBox {
  int width = 0;
  int height = 0;
};

// What goes on the pages: groups (an entry's frames) in order, each frame
// naming its box; a box that several frames name is placed once a page.
struct AtlasGroup {
  std::vector<std::size_t> frameBoxes;
};

struct PlacedBox {
  std::size_t box = 0;
  int x = 0;
  int y = 0;
};

// The frames of a group that a page holds.
struct PageGroup {
  std::size_t group = 0;
  std::vector<std::size_t> frames;
};

struct AtlasPage {
  std::vector<PlacedBox> boxes;
  std::vector<PageGroup> groups;
  // As far as its boxes reach, padding left out.
  int width = 0;
  int height = 0;
};

// Packs the groups' boxes onto pages of side by side pixels (stb_rect_pack's
// skyline packer), the groups in their order and each on one page where it
// fits on one: a page takes as many of the groups that follow as fit, and a
// group larger than a page is spread over as many as it needs. Each box
// must fit on a page; padding is left between boxes, none at the edges.
std::vector<AtlasPage> packAtlas(const std::vector<AtlasBox>& boxes, const std::vector<AtlasGroup>& groups, int side,
                                 int padding);

}  // namespace qzgfx::sprites
