#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qzgfx {

// Aseprite's file (.aseprite, .ase), as far as a sprite of layers, frames,
// cels, tags and slices goes, following the format Aseprite publishes.

// Bits a pixel, as the header gives them: 4, 2 or 1 bytes.
enum class AsepriteDepth { Rgba = 32, Grey = 16, Indexed = 8 };

inline int bytesPerPixel(AsepriteDepth depth) { return static_cast<int>(depth) / 8; }

struct AsepriteColour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 255;
};

enum class AsepriteLayerKind { Image = 0, Group = 1, Tilemap = 2 };

struct AsepriteLayer {
  std::string name;
  bool visible = true;
  bool background = false;
  // A reference layer, which the editor shows but never exports.
  bool reference = false;
  AsepriteLayerKind kind = AsepriteLayerKind::Image;
  int childLevel = 0;
  int blendMode = 0;  // 0 is normal
  int opacity = 255;
};

struct AsepriteCel {
  int layer = 0;
  // On the canvas, from its top-left corner.
  int x = 0;
  int y = 0;
  int opacity = 255;
  int zIndex = 0;
  // A linked cel shows the cel of its layer in another frame.
  std::optional<int> linkedFrame;
  bool tilemap = false;
  int width = 0;
  int height = 0;
  // Row by row, as many bytes a pixel as the depth says.
  std::vector<std::uint8_t> pixels;
};

struct AsepriteFrame {
  int durationMs = 100;
  std::vector<AsepriteCel> cels;
};

struct AsepriteTag {
  std::string name;
  int from = 0;
  int to = 0;
};

struct AsepriteSliceKey {
  int frame = 0;  // this key holds from this frame on
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  // From the slice's top-left corner.
  std::optional<std::pair<int, int>> pivot;
};

struct AsepriteSlice {
  std::string name;
  std::vector<AsepriteSliceKey> keys;
};

struct AsepriteSprite {
  int width = 0;
  int height = 0;
  AsepriteDepth depth = AsepriteDepth::Indexed;
  // The palette entry that layers other than the background show as clear.
  int transparentIndex = 0;
  std::vector<AsepriteColour> palette;
  std::vector<AsepriteLayer> layers;
  std::vector<AsepriteFrame> frames;
  std::vector<AsepriteTag> tags;
  std::vector<AsepriteSlice> slices;
};

// The canvas's sides are 16-bit numbers; no cel read holds more pixels than
// a frame's picture can.
inline constexpr int kLargestAsepriteSide = 65535;
inline constexpr std::int64_t kLargestAsepriteCelPixels = std::int64_t{1} << 24;

// The file of a sprite: the palette, the layers, the tags and the slices in
// its first frame, and each frame's cels compressed (a linked cel as a link).
std::vector<std::uint8_t> writeAseprite(const AsepriteSprite& sprite);

// The sprite a file holds, each cel's pixels uncompressed; nothing, and why
// in problem, for a file that is not one or is damaged. Chunks that say
// nothing of the pixels (user data, masks, paths, tilesets) are passed over.
std::optional<AsepriteSprite> readAseprite(std::span<const std::uint8_t> file, std::string& problem);

}  // namespace qzgfx
