/*
 * Converts frame pictures to PNG files and back, keeping exact palette indices where the file
 * still bears them out. Writing first tallies the indices in use, which decides between an indexed
 * file with a spare index for the gaps and an RGBA file with the indices beside the colours.
 * Reading wraps either pixel form in a function that gives one pixel's colour or a gap, and a
 * shared template turns that into indices. Stored indices count for the whole picture or not at
 * all; without them each colour is looked up in the palette.
 */
#include "sprites/frame_png.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

#include "sprites/frame_capture.h"

namespace qzgfx::sprites {
namespace {

constexpr std::uint8_t kOpaque = 255;
constexpr std::uint8_t kClear = 0;

using Colours = std::array<RgbColour, kPaletteEntries>;

std::string colourName(const RgbColour& colour) {
  // Room for the hash sign, six hex digits and the terminating null.
  char name[8];
  std::snprintf(name, sizeof name, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
  return name;
}

// Packs red, green and blue from high to low, so 1, 2, 3 gives 0x010203. Different colours never
// share a key, and maps keyed by it run in order of red, then green, then blue.
std::uint32_t colourKey(const RgbColour& colour) {
  return (static_cast<std::uint32_t>(colour.red) << 16) | (static_cast<std::uint32_t>(colour.green) << 8) | colour.blue;
}

std::string at(int x, int y) { return " at (" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

std::vector<std::uint8_t> compressed(const std::vector<std::uint8_t>& bytes) {
  // The bound covers the worst case; compress2 then sets size to the bytes it really wrote, and
  // the stream is cut to that. A failure gives an empty stream.
  uLongf size = compressBound(bytes.size());
  std::vector<std::uint8_t> stream(size);
  if (compress2(stream.data(), &size, bytes.data(), bytes.size(), Z_BEST_SPEED) != Z_OK) return {};
  stream.resize(size);
  return stream;
}

// The indices the chunk holds, if it holds one for each pixel.
std::optional<std::vector<std::uint8_t>> chunkIndices(const PngImage& png) {
  if (!png.keptChunk) return std::nullopt;
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(png.width) * png.height);
  // Going in, size is the room available; coming out, it is the bytes unpacked. A stream for more
  // pixels fails for lack of room and one for fewer leaves size short, so both are turned down and
  // the reader falls back on colours.
  uLongf size = indices.size();
  if (uncompress(indices.data(), &size, png.keptChunk->data(), png.keptChunk->size()) != Z_OK || size != indices.size())
    return std::nullopt;
  return indices;
}

// Each pixel's colour, or nothing for a gap.
struct PixelColour {
  // When set, the colour is ignored, whatever the file holds there.
  bool gap = false;
  RgbColour colour;
};

// Maps colours to the game palette's entries, the lowest where it holds a
// colour twice, keeping which colours it had to choose for.
class ColourMap {
 public:
  explicit ColourMap(const Colours& colours) {
    // Entries are added in ascending order, so the front of each list is the lowest one, which
    // entryOf relies on.
    for (int entry = 0; entry < kPaletteEntries; ++entry) entries_[colourKey(colours[entry])].push_back(entry);
  }

  std::optional<int> entryOf(const RgbColour& colour) {
    const auto found = entries_.find(colourKey(colour));
    if (found == entries_.end()) return std::nullopt;
    // Emplace leaves a colour already noted alone, so a colour gives one line however many pixels
    // have it.
    if (found->second.size() > 1) chosen_.emplace(found->first, colour);
    return found->second.front();
  }

  void describeChoices(std::vector<std::string>& choices) const {
    for (const auto& [key, colour] : chosen_) {
      const std::vector<int>& entries = entries_.at(key);
      std::string list;
      // Entries 3, 7 and 9 read "3, 7 and 9"; two entries are joined by "and" alone.
      for (std::size_t at = 0; at < entries.size(); ++at)
        list += (at == 0 ? "" : at + 1 == entries.size() ? " and " : ", ") + std::to_string(entries[at]);
      choices.push_back("the colour " + colourName(colour) + " is palette entries " + list +
                        "; its pixels take entry " + std::to_string(entries.front()));
    }
  }

 private:
  std::map<std::uint32_t, std::vector<int>> entries_;
  std::map<std::uint32_t, RgbColour> chosen_;
};

// The picture of the given pixels: their exact indices where every pixel
// shows the game's colour of its index, else the game palette's entry of
// each colour.
template <typename ColourAt>
std::optional<FrameImage> pictureOf(int width, int height, ColourAt colourAt, const std::vector<std::uint8_t>* indices,
                                    const Colours& colours, std::string& problem, std::vector<std::string>& choices,
                                    NearestColours* nearest) {
  const std::size_t pixelCount = static_cast<std::size_t>(width) * height;
  // The first pass only decides whether the indices hold. One visible pixel whose colour differs
  // from the game's colour of its index rejects them all, since the indices may then belong to a
  // reordered palette or to pixels since changed.
  bool exact = indices != nullptr;
  for (std::size_t pixel = 0; pixel < pixelCount && exact; ++pixel) {
    const std::optional<PixelColour> shown = colourAt(pixel);
    // colourAt has already put the reason in problem.
    if (!shown) return std::nullopt;
    // A gap agrees with any index, because its index is never used.
    exact = shown->gap || shown->colour == colours[(*indices)[pixel]];
  }
  FrameImage picture(width, height);
  ColourMap map(colours);
  for (std::size_t pixel = 0; pixel < pixelCount; ++pixel) {
    // Asked again because the first pass stops at the first mismatch, and does not run at all
    // without indices: pixels after that point are checked for partial transparency only here.
    const std::optional<PixelColour> shown = colourAt(pixel);
    if (!shown) return std::nullopt;
    if (shown->gap) continue;
    if (exact) {
      picture.pixels[pixel] = (*indices)[pixel];
      continue;
    }
    const std::optional<int> entry = map.entryOf(shown->colour);
    // The palette's own entry goes first; nearest is asked only about colours the palette lacks.
    if (!entry && nearest != nullptr) {
      picture.pixels[pixel] = nearest->entryFor(shown->colour);
      continue;
    }
    if (!entry) {
      problem = "the colour " + colourName(shown->colour) +
                at(static_cast<int>(pixel % width), static_cast<int>(pixel / width)) + " is not in the game palette";
      return std::nullopt;
    }
    picture.pixels[pixel] = *entry;
  }
  // Reached only on success, so a refused picture adds no lines. With exact indices the map was
  // never asked and there is nothing to add.
  map.describeChoices(choices);
  return picture;
}

}  // namespace

FramePng framePng(const FrameImage& picture, const Palette& palette) {
  PictureIndices indicesUsed;
  indicesUsed.add(picture);
  const auto colours = widenedPalette(palette);
  const std::optional<int> unused = indicesUsed.firstUnused();
  const std::size_t width = static_cast<std::size_t>(picture.width);
  // With every index in use, none can be spared to mean transparent, so the gaps need an alpha
  // channel.
  if (indicesUsed.gaps && !unused) {
    PngWriter writer(picture.width, picture.height, PngPixels::Rgba);
    std::vector<std::uint8_t> indices(picture.pixels.size());
    // A gap is stored as index 0 merely to fill its byte; reading goes by the alpha and skips it.
    std::transform(picture.pixels.begin(), picture.pixels.end(), indices.begin(),
                   [](int pixel) { return static_cast<std::uint8_t>(pixel == FrameImage::kTransparent ? 0 : pixel); });
    writer.addChunk({kIndexChunk, compressed(indices)});
    std::vector<std::uint8_t> row(4 * width);
    for (int y = 0; y < picture.height; ++y) {
      // The row buffer is reused and gaps are skipped below, so without clearing they would show
      // the pixels of the row above.
      std::fill(row.begin(), row.end(), kClear);
      for (std::size_t x = 0; x < width; ++x) {
        const int pixel = picture.pixels[y * width + x];
        if (pixel == FrameImage::kTransparent) continue;
        row[4 * x] = colours[pixel].red;
        row[4 * x + 1] = colours[pixel].green;
        row[4 * x + 2] = colours[pixel].blue;
        row[4 * x + 3] = kOpaque;
      }
      writer.writeRow(row);
    }
    return {writer.finish(), PictureFormat::Rgba};
  }
  // A picture without gaps marks no index transparent, even if some are free. With gaps and
  // indices 0 to 5 in use, index 6 becomes transparent and the file needs 7 entries.
  const std::optional<int> transparent = indicesUsed.gaps ? unused : std::nullopt;
  PngWriter writer(picture.width, picture.height, PngPixels::Indexed, &colours, transparent,
                   indicesUsed.entriesNeeded(transparent));
  std::vector<std::uint8_t> row(width);
  // The fallback 0 is never written: without a transparent index the picture has no gaps.
  const auto gap = static_cast<std::uint8_t>(transparent.value_or(0));
  for (int y = 0; y < picture.height; ++y) {
    const int* pixels = picture.pixels.data() + y * width;
    // A choice rather than a jump, which the compiler makes many pixels at a time.
    for (std::size_t x = 0; x < width; ++x)
      row[x] = pixels[x] == FrameImage::kTransparent ? gap : static_cast<std::uint8_t>(pixels[x]);
    writer.writeRow(row);
  }
  return {writer.finish(), PictureFormat::Indexed};
}

std::optional<FrameImage> framePicture(const PngImage& png, const Palette& palette, std::string& problem,
                                       std::vector<std::string>& choices, NearestColours* nearest) {
  const auto colours = widenedPalette(palette);
  const int width = png.width;
  // Pixels are numbered row by row: at width 10, pixel 25 is at (5, 2).
  auto where = [width](std::size_t pixel) {
    return at(static_cast<int>(pixel % width), static_cast<int>(pixel / width));
  };
  if (png.indexed) {
    // An editor may have reordered the palette: then the indices say nothing, the colours do.
    std::vector<std::uint8_t> indices(png.pixels.begin(), png.pixels.end());
    auto colourAt = [&](std::size_t pixel) -> std::optional<PixelColour> {
      const int index = png.pixels[pixel];
      // Must come before the alpha and colour are read, as a PNG's palette may be shorter than its
      // indices reach.
      if (index >= static_cast<int>(png.palette.size())) {
        problem = "palette index " + std::to_string(index) + where(pixel) + " is past the end of the PNG's palette";
        return std::nullopt;
      }
      const std::uint8_t alpha = png.paletteAlpha[index];
      // A frame's pixel is either drawn or left alone, so an alpha in between has no counterpart
      // and is refused.
      if (alpha != kClear && alpha != kOpaque) {
        problem = "palette index " + std::to_string(index) + where(pixel) + " is partly transparent";
        return std::nullopt;
      }
      return PixelColour{alpha == kClear, png.palette[index]};
    };
    return pictureOf(png.width, png.height, colourAt, &indices, colours, problem, choices, nearest);
  }
  const std::optional<std::vector<std::uint8_t>> indices = chunkIndices(png);
  // A null pointer for the indices makes every pixel go by its colour.
  return pictureOfColours(png.width, png.height, png.pixels, indices ? &*indices : nullptr, palette, problem, choices,
                          nearest);
}

std::optional<FrameImage> pictureOfColours(int width, int height, std::span<const std::uint8_t> rgba,
                                           const std::vector<std::uint8_t>* indices, const Palette& palette,
                                           std::string& problem, std::vector<std::string>& choices,
                                           NearestColours* nearest) {
  const auto colours = widenedPalette(palette);
  auto colourAt = [&](std::size_t pixel) -> std::optional<PixelColour> {
    // Pixel 5 is bytes 20 to 23, so rgba must hold four bytes for each of width times height
    // pixels.
    const std::uint8_t* shown = rgba.data() + 4 * pixel;
    if (shown[3] != kClear && shown[3] != kOpaque) {
      problem =
          "the pixel" + at(static_cast<int>(pixel % width), static_cast<int>(pixel / width)) + " is partly transparent";
      return std::nullopt;
    }
    return PixelColour{shown[3] == kClear, RgbColour{shown[0], shown[1], shown[2]}};
  };
  return pictureOf(width, height, colourAt, indices, colours, problem, choices, nearest);
}

}  // namespace qzgfx::sprites
