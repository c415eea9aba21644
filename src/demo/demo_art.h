#pragma once

#include <vector>

#include "archive/archive_writer.h"

namespace qzgfx::demo {

// The shapes of the demo, one function a shape. Plants and stones:
EncodedShape oakTree();
EncodedShape pineTree();
EncodedShape rocks();
EncodedShape bush();
EncodedShape mushrooms();
EncodedShape flowers();

// Things to pick up or open:
EncodedShape spinningCoin();
EncodedShape spinningGem();
EncodedShape barrel();
EncodedShape chest();
EncodedShape sword();
EncodedShape potions();
EncodedShape keyAndGold();

// Creatures:
EncodedShape walker();
EncodedShape slime();
EncodedShape bat();
EncodedShape ghost();

// Fire and light:
EncodedShape wallTorch();
EncodedShape campfire();
EncodedShape cauldron();
EncodedShape lampPost();
EncodedShape crystalBall();

// Buildings and their parts:
EncodedShape signpost();
EncodedShape door();
EncodedShape stoneWall();
EncodedShape well();
EncodedShape windmill();
EncodedShape gravestone();
EncodedShape tent();

// Furniture:
EncodedShape anvil();
EncodedShape tableAndStool();
EncodedShape bed();
EncodedShape bookshelf();

// Wider and taller than the view area.
EncodedShape panorama();
// Rows written by hand with RLE repeats of length 0, which colour two pixels.
EncodedShape rain();
EncodedShape sparkles();

// The entries of the three archives.
std::vector<EncodedEntry> demoShapes();
std::vector<EncodedEntry> demoGumps();
std::vector<EncodedEntry> demoFonts();

}  // namespace qzgfx::demo
