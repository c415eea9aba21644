#pragma once

#include <vector>

#include "archive/archive_writer.h"

namespace qzgfx::demo {

// The shapes of the demo, one function a shape. Plants and stones:
ShapeSpec oakTree();
ShapeSpec pineTree();
ShapeSpec rocks();
ShapeSpec bush();
ShapeSpec mushrooms();
ShapeSpec flowers();

// Things to pick up or open:
ShapeSpec spinningCoin();
ShapeSpec spinningGem();
ShapeSpec barrel();
ShapeSpec chest();
ShapeSpec sword();
ShapeSpec potions();
ShapeSpec keyAndGold();

// Creatures:
ShapeSpec walker();
ShapeSpec slime();
ShapeSpec bat();
ShapeSpec ghost();

// Fire and light:
ShapeSpec wallTorch();
ShapeSpec campfire();
ShapeSpec cauldron();
ShapeSpec lampPost();
ShapeSpec crystalBall();

// Buildings and their parts:
ShapeSpec signpost();
ShapeSpec door();
ShapeSpec stoneWall();
ShapeSpec well();
ShapeSpec windmill();
ShapeSpec gravestone();
ShapeSpec tent();

// Furniture:
ShapeSpec anvil();
ShapeSpec tableAndStool();
ShapeSpec bed();
ShapeSpec bookshelf();

// Wider and taller than the view area.
ShapeSpec panorama();
// Rows written by hand with RLE repeats of length 0, which colour two pixels.
ShapeSpec rain();
ShapeSpec sparkles();

// The entries of the three archives.
std::vector<EntrySpec> demoShapes();
std::vector<EntrySpec> demoGumps();
std::vector<EntrySpec> demoFonts();

}  // namespace qzgfx::demo
