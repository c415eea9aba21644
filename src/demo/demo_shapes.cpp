#include "demo/demo_art.h"

namespace qzgfx::demo {

// Empty entries lie alone and in runs, as they do in the game's archives; the
// viewer starts on entry 0 and must pass over it.
std::vector<EncodedEntry> demoShapes() {
  return {
      std::nullopt,    oakTree(),    pineTree(),   walker(),    spinningCoin(), barrel(),     chest(),
      wallTorch(),     std::nullopt, std::nullopt, rocks(),     bush(),         campfire(),   signpost(),
      door(),          stoneWall(),  well(),       sword(),     potions(),      keyAndGold(), std::nullopt,
      std::nullopt,    std::nullopt, panorama(),   slime(),     bat(),          ghost(),      spinningGem(),
      rain(),          windmill(),   gravestone(), mushrooms(), flowers(),      cauldron(),   anvil(),
      tableAndStool(), bed(),        std::nullopt, lampPost(),  crystalBall(),  tent(),       bookshelf(),
      sparkles(),
  };
}

}  // namespace qzgfx::demo
