#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "sprites/progress.h"
#include "sprites/sprite_export.h"

namespace qzgfx::sprites {

struct AnimationRequest {
  std::filesystem::path gameFolder;  // empty for the current folder
  std::vector<std::string> archives;
  std::optional<EntryRange> entries;  // all unless given
  std::filesystem::path output;
  double framesPerSecond = 8;
  // Each frame pixel is drawn as scale x scale pixels.
  int scale = 1;
  // Whether earlier animations of an archive in the output may be replaced.
  bool force = false;
  // The threads that decode and encode the animations.
  int jobs = 1;
};

inline constexpr double kFewestFramesPerSecond = 1;
// Readers show faster frames more slowly than they ask.
inline constexpr double kMostFramesPerSecond = 50;
inline constexpr int kLargestAnimationScale = 8;

// Writes each entry of the range whose shape has more than one frame as an
// animated GIF that loops, OUTPUT/QZSHAPES/0005.gif: its frames in turn on
// one picture, each standing at the origin its offsets give it, in the game
// palette, the gaps transparent where some palette index is used by none of
// the entry's frames (and in the viewer's background colour, said on errors,
// where every index is). An entry that shares another's shape shares its
// animation. Nothing is written where the output already holds animations of
// an archive asked for (unless forced), or where the range names no entry
// of one. Returns the exit status: 0, or 1 after a failure, which leaves none
// of the files it made.
int writeAnimations(const AnimationRequest& request, Progress& progress, std::ostream& errors);

}  // namespace qzgfx::sprites
