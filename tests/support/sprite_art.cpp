/*
 * Makes sprite-like test pictures from a seed and packs them as RLE frames into archive entries.
 * One generator in gameSizedShapes settles frame counts, sizes and offsets and also supplies a
 * seed for every picture, from which spriteLikeImage starts a generator of its own. The same
 * arguments therefore give the same entries again with the same standard library.
 */
#include "support/sprite_art.h"

#include <random>

namespace qzgfx::fixtures {
namespace {

constexpr int kShortestRun = 1;
constexpr int kLongestRun = 8;
constexpr int kGapsInFive = 1;
constexpr int kRampShades = 8;
constexpr int kShapesBetweenEmptyEntries = 40;

}  // namespace

FrameImage spriteLikeImage(int width, int height, std::uint32_t seed) {
  std::minstd_rand random(seed);
  std::uniform_int_distribution<int> runLength(kShortestRun, kLongestRun);
  std::uniform_int_distribution<int> fifths(0, 4);
  std::uniform_int_distribution<int> shadeNoise(-1, 1);
  // Three ramps of eight shades each, somewhere in the palette's first 240 entries.
  const int firstRamp = static_cast<int>(random() % 200);
  FrameImage image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width;) {
      // The last run is cut at the right edge: at x 17 of a width of 20, a run of 8 becomes 3.
      const int length = std::min(runLength(random), width - x);
      const bool gap = fifths(random) < kGapsInFive;
      const int ramp = ((x / 16 + y / 16) % 3) * kRampShades;
      // The clamp keeps the noise inside one ramp: at the last pixel of a 20 x 20 picture 57 * 8 /
      // 60 is 7, and noise of 1 would step into the next ramp.
      const int shade =
          std::clamp((x + 2 * y) * kRampShades / (width + 2 * height) + shadeNoise(random), 0, kRampShades - 1);
      for (int at = x; at < x + length; ++at)
        image.at(at, y) = gap ? FrameImage::kTransparent : firstRamp + ramp + shade;
      x += length;
    }
  }
  return image;
}

std::vector<EncodedEntry> gameSizedShapes(int shapeCount, std::uint32_t seed) {
  std::minstd_rand random(seed);
  std::uniform_int_distribution<int> frameCount(4, 12);
  std::uniform_int_distribution<int> side(20, 100);
  std::uniform_int_distribution<int> offset(0, 40);
  std::vector<EncodedEntry> entries;
  for (int shape = 0; shape < shapeCount; ++shape) {
    EncodedShape encoded;
    const int frames = frameCount(random);
    for (int frame = 0; frame < frames; ++frame) {
      // Separate statements fix the order of the draws, which C++ leaves open between the
      // arguments of one call.
      const int width = side(random);
      const int height = side(random);
      const FrameImage image = spriteLikeImage(width, height, static_cast<std::uint32_t>(random()));
      encoded.frames.push_back(encodeFrame(image, Compression::Rle, static_cast<std::int16_t>(width / 2),
                                           static_cast<std::int16_t>(height - offset(random) / 8)));
    }
    entries.emplace_back(std::move(encoded));
    if ((shape + 1) % kShapesBetweenEmptyEntries == 0) entries.emplace_back(std::nullopt);
  }
  return entries;
}

}  // namespace qzgfx::fixtures
