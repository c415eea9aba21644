#pragma once

#include <string>
#include <vector>

#include "sprites/sprite_atlas.h"

namespace qzgfx::sprites {

struct AtlasRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// A frame as an engine finds it on a page: where its pixels lie, where they
// stand in the frame's own picture (the source), and where the origin lies
// in the source, which the pivot gives as a fraction of its size.
struct AtlasFrameEntry {
  std::string name;  // QZSHAPES/0005_02
  AtlasRect frame;
  AtlasRect spriteSource;
  int sourceWidth = 0;
  int sourceHeight = 0;
  int originX = 0;
  int originY = 0;
  int durationMs = 0;
};

// An entry's frames on the page, one after another.
struct AtlasTag {
  std::string name;  // QZSHAPES/0005
  int from = 0;
  int to = 0;
};

struct AtlasPageText {
  std::string image;  // the page's file name, beside the JSON
  int width = 0;
  int height = 0;
  int scale = 1;
  bool indexed = false;
  std::vector<AtlasFrameEntry> frames;
  std::vector<AtlasTag> tags;
};

// The page's JSON in the layout asked for.
std::string atlasJson(AtlasLayout layout, const AtlasPageText& page);

}  // namespace qzgfx::sprites
