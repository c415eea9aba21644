/*
 * Builds the JSON text of one atlas page: its frames, then a meta block about the page and its
 * tags. The layout decides whether frames form an array or an object, and Aseprite's adds layers
 * and slices. The ordered JSON type keeps keys as they are set, so the order of the assignments is
 * the order in the text.
 */
#include "sprites/atlas_json.h"

#include <nlohmann/json.hpp>

#include "common/version.h"

namespace qzgfx::sprites {
namespace {

using OrderedJson = nlohmann::ordered_json;

OrderedJson rectJson(const AtlasRect& rect) {
  return {{"x", rect.x}, {"y", rect.y}, {"w", rect.width}, {"h", rect.height}};
}

OrderedJson frameJson(const AtlasFrameEntry& frame, AtlasLayout layout) {
  OrderedJson object;
  // In an array no key carries the name, so the frame holds it itself.
  if (layout == AtlasLayout::Array) object["filename"] = frame.name;
  // Trimmed means that the pixels kept are less than the whole source: 28x32 at (4, 0) of a 32x32
  // source is trimmed, 32x32 at (0, 0) is not.
  const bool trimmed = frame.spriteSource.x != 0 || frame.spriteSource.y != 0 ||
                       frame.spriteSource.width != frame.sourceWidth || frame.spriteSource.height != frame.sourceHeight;
  object["frame"] = rectJson(frame.frame);
  object["rotated"] = false;
  object["trimmed"] = trimmed;
  object["spriteSourceSize"] = rectJson(frame.spriteSource);
  object["sourceSize"] = {{"w", frame.sourceWidth}, {"h", frame.sourceHeight}};
  object["duration"] = frame.durationMs;
  // The cast keeps the division from being one of integers: an origin at 8 in a source 32 wide
  // gives 0.25, not 0.
  object["pivot"] = {{"x", static_cast<double>(frame.originX) / frame.sourceWidth},
                     {"y", static_cast<double>(frame.originY) / frame.sourceHeight}};
  return object;
}

}  // namespace

std::string atlasJson(AtlasLayout layout, const AtlasPageText& page) {
  OrderedJson document;
  OrderedJson frames = layout == AtlasLayout::Array ? OrderedJson::array() : OrderedJson::object();
  for (std::size_t at = 0; at < page.frames.size(); ++at) {
    const AtlasFrameEntry& frame = page.frames[at];
    if (layout == AtlasLayout::Array) {
      frames.push_back(frameJson(frame, layout));
    } else {
      // Aseprite's layout names frames by their number, which its tags count in.
      frames[layout == AtlasLayout::Aseprite ? std::to_string(at) : frame.name] = frameJson(frame, layout);
    }
  }
  document["frames"] = std::move(frames);
  OrderedJson meta;
  meta["app"] = "qzgfx-sprites";
  meta["version"] = kVersion;
  meta["image"] = page.image;
  meta["format"] = page.indexed ? "I8" : "RGBA8888";
  meta["size"] = {{"w", page.width}, {"h", page.height}};
  // Written as a string, as Aseprite's own export does.
  meta["scale"] = std::to_string(page.scale);
  OrderedJson tags = OrderedJson::array();
  for (const AtlasTag& tag : page.tags)
    tags.push_back({{"name", tag.name}, {"from", tag.from}, {"to", tag.to}, {"direction", "forward"}});
  meta["frameTags"] = std::move(tags);
  if (layout == AtlasLayout::Aseprite) {
    meta["layers"] = OrderedJson::array({{{"name", "frames"}, {"opacity", 255}, {"blendMode", "normal"}}});
    // Each entry's origin as Aseprite gives a slice's pivot: in pixels of the frame's source.
    OrderedJson slices = OrderedJson::array();
    for (const AtlasTag& tag : page.tags) {
      OrderedJson keys = OrderedJson::array();
      // Both ends belong to the tag, so 3 to 5 gives three keys. The numbers index page.frames and
      // match the names the frames have in this layout.
      for (int at = tag.from; at <= tag.to; ++at) {
        const AtlasFrameEntry& frame = page.frames[static_cast<std::size_t>(at)];
        keys.push_back({{"frame", at},
                        {"bounds", {{"x", 0}, {"y", 0}, {"w", frame.sourceWidth}, {"h", frame.sourceHeight}}},
                        {"pivot", {{"x", frame.originX}, {"y", frame.originY}}}});
      }
      slices.push_back({{"name", tag.name}, {"color", "#0000ffff"}, {"keys", std::move(keys)}});
    }
    meta["slices"] = std::move(slices);
  }
  document["meta"] = std::move(meta);
  return document.dump(2) + "\n";
}

}  // namespace qzgfx::sprites
