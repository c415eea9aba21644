/*
 * Turns an Aseprite file into the bytes of one shape record. The file is read and its layers are
 * checked once; then each frame has its cels flattened into one picture, its origin looked up, its
 * colours matched to the game palette and its offsets worked out before its record is stored.
 * findLayers must run before shownFrame, which draws the layers it collected. The class leaves the
 * reason for a refusal in a string shared with the caller, which prints it after the entry's
 * place. Frames that would come out alike are stored once and repeated by number.
 */
#include "sprites/aseprite_import.h"

#include <algorithm>
#include <array>
#include <map>

#include "archive/archive_layout.h"
#include "archive/archive_writer.h"
#include "common/utf8_paths.h"
#include "image/aseprite_file.h"
#include "platform/input_file.h"
#include "sprites/frame_png.h"
#include "sprites/frame_storage.h"

namespace qzgfx::sprites {
namespace {

constexpr const char* kOriginSlice = "origin";
// Offsets are worked out as int and held against this range before they are cast to std::int16_t,
// which would otherwise change an offset out of range without notice.
constexpr int kInt16Lowest = -32768;
constexpr int kInt16Highest = 32767;

// A frame's picture as the editor shows it: the visible layers' cels laid
// one over another, in the rectangle they cover.
struct ShownFrame {
  // Stays false for a frame without a cel, which then needs no origin and is stored without a
  // picture. A frame whose cels hold nothing but clear pixels still counts as drawing.
  bool drawsAnything = false;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  // One palette index a pixel, beside rgba. It stays 0 where no cel draws and throughout in files
  // that are not indexed, so rgba's alpha has to tell whether a pixel is drawn.
  std::vector<std::uint8_t> indices;
  // Each layer's cel shown, by the frame it is the cel of (through a link):
  // frames that show the same cels, with the same fields, share a record.
  std::vector<std::pair<int, int>> cels;
};

class AsepriteEntry {
 public:
  AsepriteEntry(const AsepriteSprite& sprite, std::string& problem) : sprite_(sprite), problem_(problem) {}

  // The layers that show, each checked; false where one cannot be read as the editor shows it.
  bool findLayers() {
    // Whether the last layer met at each level shows. A group stands before its children, so the
    // entry one level up is the parent's: a hidden group at level 0 leaves false there, and its
    // visible child at level 1 comes out hidden too.
    std::vector<bool> shownAtLevel;
    for (std::size_t at = 0; at < sprite_.layers.size(); ++at) {
      const AsepriteLayer& layer = sprite_.layers[at];
      const auto level = static_cast<std::size_t>(std::max(layer.childLevel, 0));
      // Going back up drops the levels of the group just left, so that a later group's children
      // cannot take their state from it.
      shownAtLevel.resize(level + 1);
      const bool shown = layer.visible && !layer.reference && (level == 0 || shownAtLevel[level - 1]);
      shownAtLevel[level] = shown;
      // Hidden layers leave before the checks, so a tilemap or a blended layer that is switched
      // off does not refuse the file.
      if (!shown) continue;
      const std::string named = "the layer \"" + layer.name + "\"";
      if (layer.kind == AsepriteLayerKind::Tilemap) return fail(named + " is a tilemap, which is not read");
      if (layer.blendMode != 0 || layer.opacity != 255)
        return fail(named + " is blended " + (layer.blendMode != 0 ? "in another mode than normal" : "see-through") +
                    "; only layers of normal blending and full opacity are read");
      // Kept in the file's order, bottom layer first, which is the order the cels are laid in.
      if (layer.kind == AsepriteLayerKind::Image) shownLayers_.push_back(static_cast<int>(at));
    }
    return true;
  }

  // The origin of a frame: the pivot of the slice that marks it, in the canvas.
  std::optional<std::pair<int, int>> origin(int frame) {
    const AsepriteSlice* marking = nullptr;
    int pivoted = 0;
    for (const AsepriteSlice& slice : sprite_.slices) {
      if (std::none_of(slice.keys.begin(), slice.keys.end(), [](const AsepriteSliceKey& key) { return key.pivot; }))
        continue;
      ++pivoted;
      // The first slice with a pivot is taken until one named "origin" replaces it. With pivots on
      // "a", "origin" and "b", "a" is taken, "origin" replaces it and "b" is passed over.
      if (slice.name == kOriginSlice || marking == nullptr) marking = &slice;
    }
    // A single slice with a pivot serves under any name; the name decides where there are several.
    if (pivoted > 1 && marking->name != kOriginSlice) {
      fail("several slices have a pivot, and none is named \"origin\" to mark where the frames stand");
      return std::nullopt;
    }
    const AsepriteSliceKey* key = nullptr;
    if (marking != nullptr) {
      // A key holds until the next one, so the latest key at or before the frame counts, in
      // whatever order they are listed. With keys at frames 0 and 5, frame 3 takes the first and
      // frame 7 the second.
      for (const AsepriteSliceKey& candidate : marking->keys)
        if (candidate.frame <= frame && (key == nullptr || candidate.frame >= key->frame)) key = &candidate;
    }
    // No key is found when no slice has a pivot, or when the slice's first key comes after this
    // frame.
    if (key == nullptr || !key->pivot) {
      fail("frame " + std::to_string(frame) +
           ": no slice with a pivot marks the origin (the export gives it one, named \"origin\")");
      return std::nullopt;
    }
    // The pivot counts from the slice's corner: a slice at (10, 20) with the pivot (4, 6) puts the
    // origin at (14, 26) in the canvas.
    return std::pair{key->x + key->pivot->first, key->y + key->pivot->second};
  }

  std::optional<ShownFrame> shownFrame(int frame) {
    ShownFrame shown;
    std::vector<const AsepriteCel*> cels;
    for (const int layer : shownLayers_) {
      int from = frame;
      const AsepriteCel* cel = celOf(frame, layer);
      if (cel != nullptr && cel->linkedFrame) {
        from = *cel->linkedFrame;
        cel = from < static_cast<int>(sprite_.frames.size()) ? celOf(from, layer) : nullptr;
        // One link is followed and no more: a link that leads to another link is refused like one
        // that leads to no cel.
        if (cel == nullptr || cel->linkedFrame) {
          fail("frame " + std::to_string(frame) + ": a cel is linked to frame " + std::to_string(from) +
               ", which has no cel of its own on that layer");
          return std::nullopt;
        }
      }
      // A layer without a cel in this frame adds nothing to it, which is no error.
      if (cel == nullptr) continue;
      if (!checkCel(*cel, frame)) return std::nullopt;
      shown.cels.emplace_back(layer, from);
      cels.push_back(cel);
    }
    if (cels.empty()) return shown;
    int right = 0;
    int bottom = 0;
    // Starts at the canvas's far corner, so that the first cel pulls it in. Cels of 10x8 at (4, 6)
    // and of 8x6 at (10, 2) give the corner (4, 2) and a picture of 14x12.
    shown.x = sprite_.width;
    shown.y = sprite_.height;
    for (const AsepriteCel* cel : cels) {
      shown.x = std::min(shown.x, cel->x);
      shown.y = std::min(shown.y, cel->y);
      right = std::max(right, cel->x + cel->width);
      bottom = std::max(bottom, cel->y + cel->height);
    }
    shown.width = right - shown.x;
    shown.height = bottom - shown.y;
    const auto pixels = static_cast<std::size_t>(shown.width) * shown.height;
    shown.rgba.assign(4 * pixels, 0);
    shown.indices.assign(pixels, 0);
    for (const AsepriteCel* cel : cels) {
      if (!lay(*cel, shown, frame)) return std::nullopt;
    }
    shown.drawsAnything = true;
    return shown;
  }

 private:
  // Returns false so that a check can return it directly; the methods that give an optional call
  // it and then return nothing.
  bool fail(const std::string& what) {
    problem_ = what;
    return false;
  }

  const AsepriteCel* celOf(int frame, int layer) const {
    for (const AsepriteCel& cel : sprite_.frames[static_cast<std::size_t>(frame)].cels)
      if (cel.layer == layer) return &cel;
    return nullptr;
  }

  // The cel may have been reached through a link; the message names the frame that shows it, not
  // the one that owns it.
  bool checkCel(const AsepriteCel& cel, int frame) {
    const std::string where = "frame " + std::to_string(frame) + ": ";
    if (cel.tilemap) return fail(where + "a cel is a tilemap's, which is not read");
    if (cel.zIndex != 0)
      return fail(where + "a cel stands in another order than its layer's (a z-index), which is not read");
    if (cel.opacity != 255) return fail(where + "a cel is see-through; only cels of full opacity are read");
    if (cel.x < 0 || cel.y < 0 || cel.x + cel.width > sprite_.width || cel.y + cel.height > sprite_.height)
      return fail(where + "the cel at (" + std::to_string(cel.x) + ", " + std::to_string(cel.y) + ") of " +
                  std::to_string(cel.width) + "x" + std::to_string(cel.height) + " reaches outside the canvas of " +
                  std::to_string(sprite_.width) + "x" + std::to_string(sprite_.height));
    return true;
  }

  // A cel laid over what the layers below it show: its clear pixels leave them.
  bool lay(const AsepriteCel& cel, ShownFrame& shown, int frame) {
    // A background layer has no clear pixels: its transparent index is drawn as a plain colour,
    // and its alpha is stored as 255.
    const bool background = sprite_.layers[static_cast<std::size_t>(cel.layer)].background;
    const int bytes = bytesPerPixel(sprite_.depth);
    for (int y = 0; y < cel.height; ++y) {
      for (int x = 0; x < cel.width; ++x) {
        const std::uint8_t* pixel = cel.pixels.data() + (static_cast<std::size_t>(y) * cel.width + x) * bytes;
        AsepriteColour colour;
        std::uint8_t index = 0;
        if (sprite_.depth == AsepriteDepth::Indexed) {
          index = pixel[0];
          // Stands before the range check, so the transparent index may lie past the end of the
          // palette.
          if (index == sprite_.transparentIndex && !background) continue;
          if (index >= sprite_.palette.size())
            return fail("frame " + std::to_string(frame) + ": palette index " + std::to_string(index) +
                        " is past the end of the file's palette");
          colour = sprite_.palette[index];
        } else if (sprite_.depth == AsepriteDepth::Grey) {
          // A grey pixel is two bytes, its value and its alpha; the value serves for all three
          // colours.
          colour = {pixel[0], pixel[0], pixel[0], pixel[1]};
        } else {
          colour = {pixel[0], pixel[1], pixel[2], pixel[3]};
        }
        if (colour.alpha == 0 && !background) continue;
        // From the cel to the canvas, then to the picture. For a cel at (10, 2) in a picture 14
        // wide with its corner at (4, 2), the cel's pixel (1, 3) is column 7 of row 3, so at is
        // 49.
        const std::size_t at = static_cast<std::size_t>(cel.y + y - shown.y) * shown.width + (cel.x + x - shown.x);
        shown.rgba[4 * at] = colour.red;
        shown.rgba[4 * at + 1] = colour.green;
        shown.rgba[4 * at + 2] = colour.blue;
        shown.rgba[4 * at + 3] = background ? 255 : colour.alpha;
        shown.indices[at] = index;
      }
    }
    return true;
  }

  const AsepriteSprite& sprite_;
  std::string& problem_;
  std::vector<int> shownLayers_;
};

bool fitsInt16(int value) { return value >= kInt16Lowest && value <= kInt16Highest; }

}  // namespace

std::optional<std::vector<std::uint8_t>> asepriteShape(const std::filesystem::path& folder, const ManifestEntry& entry,
                                                       const Palette& palette, const std::string& where,
                                                       std::ostream& errors) {
  // The entry must have its aseprite name set, as it is read here without a test.
  const std::string place = where + ": entry " + std::to_string(entry.entry) + " (" + *entry.aseprite + ")";
  auto fail = [&](const std::string& what) {
    errors << "qzgfx-sprites: " << place << ": " << what << '\n';
    return std::nullopt;
  };
  const std::filesystem::path path = folder / pathFromUtf8(*entry.aseprite);
  const auto bytes = readWholeFile(path);
  if (!bytes) {
    // With an error code is_directory does not throw where the path cannot be looked at; the
    // message then just lacks its ending.
    std::error_code error;
    return fail("cannot read " + utf8Name(path) +
                (std::filesystem::is_directory(path, error) ? ": it is a folder" : ""));
  }
  std::string problem;
  const std::optional<AsepriteSprite> sprite = readAseprite(*bytes, problem);
  if (!sprite) return fail(problem);
  if (sprite->frames.size() > static_cast<std::size_t>(kShapeFrameCapacity))
    return fail("more than " + std::to_string(kShapeFrameCapacity) + " frames");
  AsepriteEntry file(*sprite, problem);
  if (!file.findLayers()) return fail(problem);

  ShapeRecordBuilder shape(sprite->frames.size());
  // The frames stored so far, by the cels they show and their fields.
  std::map<std::pair<std::vector<std::pair<int, int>>, std::array<int, 6>>, std::size_t> stored;
  for (std::size_t at = 0; at < sprite->frames.size(); ++at) {
    const int frame = static_cast<int>(at);
    const std::string framePlace = "frame " + std::to_string(frame) + ": ";
    // The file may hold more frames than the manifest lists; those past the list start from
    // default fields.
    const ManifestFrame listed = at < entry.frames.size() ? entry.frames[at] : ManifestFrame{};
    FrameHeader fields{listed.compression, static_cast<std::int16_t>(listed.width.value_or(0)),
                       static_cast<std::int16_t>(listed.height.value_or(0)), listed.xOffset, listed.yOffset};
    const std::optional<ShownFrame> shown = file.shownFrame(frame);
    if (!shown) return fail(problem);
    std::optional<FramePicture> picture;
    if (shown->drawsAnything) {
      const auto origin = file.origin(frame);
      if (!origin) return fail(problem);
      std::vector<std::string> choices;
      std::optional<FrameImage> image = pictureOfColours(
          shown->width, shown->height, shown->rgba, sprite->depth == AsepriteDepth::Indexed ? &shown->indices : nullptr,
          palette, problem, choices);
      if (!image) return fail(framePlace + problem);
      for (const std::string& choice : choices)
        errors << "qzgfx-sprites: warning: " << place << ": " << framePlace << choice << '\n';
      // A picture of the size the export gave the frame keeps the frame's
      // own size and where the picture lies in it; one of another size is the frame.
      const bool sameSize = at < entry.frames.size() &&
                            shown->width == listed.pictureWidth.value_or(listed.width.value_or(-1)) &&
                            shown->height == listed.pictureHeight.value_or(listed.height.value_or(-1));
      // A picture 32 wide listed at left 4 in a frame 40 wide keeps both values while its size
      // stays the same. Redrawn 36 wide, it becomes a frame 36 wide with left 0.
      const int pictureLeft = sameSize ? listed.pictureLeft : 0;
      if (!sameSize) {
        fields.width = static_cast<std::int16_t>(shown->width);
        fields.height = static_cast<std::int16_t>(shown->height);
      }
      // Offsets count from the frame's left edge, so the picture's place in the frame is added.
      // The origin (20, 30), the corner (14, 12) and left 4 give the offsets 10 and 18.
      const int xOffset = origin->first - shown->x + pictureLeft;
      const int yOffset = origin->second - shown->y;
      if (!fitsInt16(xOffset) || !fitsInt16(yOffset))
        return fail(framePlace + "it stands further from the origin than a frame's offsets reach");
      fields.xOffset = static_cast<std::int16_t>(xOffset);
      fields.yOffset = static_cast<std::int16_t>(yOffset);
      picture = FramePicture{std::move(*image), pictureLeft};
    }
    // Taken once the fields are final: two frames with the same cels but different offsets or
    // compression need records of their own.
    const std::array<int, 6> fieldValues = {fields.compression, fields.width,   fields.height,
                                            fields.xOffset,     fields.yOffset, picture ? picture->left : 0};
    // Where the key is known, the map keeps the number of the frame stored first, and this frame
    // repeats that one without being encoded again.
    const auto [same, isNew] = stored.try_emplace({shown->cels, fieldValues}, at);
    if (!isNew) {
      shape.repeatFrame(same->second);
      continue;
    }
    std::string note;
    const auto record = storedFrameRecord(fields, picture ? &*picture : nullptr, problem, note);
    if (!record) return fail(framePlace + problem);
    if (!note.empty()) errors << "qzgfx-sprites: warning: " << place << ": " << framePlace << note << '\n';
    if (shape.addFrame(*record) > kLargestFrameOffset)
      return fail(framePlace + "the shape is larger than the 16 MiB its frame table can reach");
  }
  return shape.bytes();
}

}  // namespace qzgfx::sprites
