/*
 * Converts between an AsepriteSprite in memory and the bytes of an Aseprite file. Writing appends
 * through Bytes, with a Chunk around each chunk; sizes and counts are not known beforehand, so
 * zeros go in first and are patched later. Reading cuts a bounded Reader for the header, each
 * frame and each chunk, so that a field cannot run into the next part. The header comes first
 * because its depth and flags decide how cels and layers are read. The first failure sets the
 * problem text and ends the reading without a sprite.
 */
#include "image/aseprite_file.h"

#include <zlib.h>

#include <algorithm>

namespace qzgfx {
namespace {

constexpr std::uint16_t kFileMagic = 0xA5E0;
constexpr std::uint16_t kFrameMagic = 0xF1FA;
constexpr std::size_t kHeaderBytes = 128;
// Includes the frame's own size field: 4 bytes of size, 2 of magic, 2 of old chunk count, 2 of
// duration, 2 unused and 4 of new chunk count.
constexpr std::size_t kFrameHeaderBytes = 16;
// Four bytes of size and two of type; the stored size counts them as well as the data.
constexpr std::size_t kChunkHeaderBytes = 6;

// The chunks read or written.
constexpr std::uint16_t kOldPaletteChunk = 0x0004;
constexpr std::uint16_t kLayerChunk = 0x2004;
constexpr std::uint16_t kCelChunk = 0x2005;
constexpr std::uint16_t kColourProfileChunk = 0x2007;
constexpr std::uint16_t kTagsChunk = 0x2018;
constexpr std::uint16_t kPaletteChunk = 0x2019;
constexpr std::uint16_t kSliceChunk = 0x2022;

// The header's flag that the layers' opacity is valid.
constexpr std::uint32_t kLayerOpacityValid = 1;
// Layer flags.
constexpr std::uint16_t kLayerVisible = 1;
constexpr std::uint16_t kLayerEditable = 2;
constexpr std::uint16_t kLayerBackground = 8;
constexpr std::uint16_t kLayerReference = 64;
// Cel kinds.
constexpr std::uint16_t kRawCel = 0;
constexpr std::uint16_t kLinkedCel = 1;
constexpr std::uint16_t kCompressedCel = 2;
constexpr std::uint16_t kTilemapCel = 3;
// Slice flags.
constexpr std::uint32_t kSliceNinePatch = 1;
constexpr std::uint32_t kSliceHasPivot = 2;
constexpr std::uint16_t kPaletteEntryHasName = 1;
constexpr std::uint16_t kSrgbProfile = 1;
// The default grid that Aseprite gives a new sprite.
constexpr std::uint16_t kGridSide = 16;
// A tag's colour as the editor shows it: Aseprite's own blue.
constexpr std::uint8_t kTagColour[3] = {0, 0, 255};

// Appends little-endian values to a vector it does not own, so the vector must outlive it.
// Positions are kept as offsets from size(), since an append can move the vector's storage.
class Bytes {
 public:
  explicit Bytes(std::vector<std::uint8_t>& out) : out_(out) {}
  void byte(std::uint8_t value) { out_.push_back(value); }
  void word(std::uint16_t value) {
    byte(static_cast<std::uint8_t>(value));
    byte(static_cast<std::uint8_t>(value >> 8));
  }
  void dword(std::uint32_t value) {
    word(static_cast<std::uint16_t>(value));
    word(static_cast<std::uint16_t>(value >> 16));
  }
  void zeros(std::size_t count) { out_.insert(out_.end(), count, 0); }
  void string(const std::string& text) {
    word(static_cast<std::uint16_t>(text.size()));
    out_.insert(out_.end(), text.begin(), text.end());
  }
  void bytes(std::span<const std::uint8_t> data) { out_.insert(out_.end(), data.begin(), data.end()); }
  std::size_t size() const { return out_.size(); }
  // Overwrites four bytes that are already there, low byte first: 0x12345678 is stored as 78 56 34
  // 12. The vector does not grow, so a placeholder must have been written at that offset.
  void dwordAt(std::size_t at, std::uint32_t value) {
    for (int part = 0; part < 4; ++part) out_[at + part] = static_cast<std::uint8_t>(value >> (8 * part));
  }

 private:
  std::vector<std::uint8_t>& out_;
};

// Writes a chunk's header, and its size once its data is there.
class Chunk {
 public:
  // The zero holds the place of the size, which the destructor fills in. The start is taken before
  // it, so the size counts the header too.
  Chunk(Bytes& out, std::uint16_t type) : out_(out), start_(out.size()) {
    out.dword(0);
    out.word(type);
  }
  Chunk(const Chunk&) = delete;
  Chunk& operator=(const Chunk&) = delete;
  // Everything appended since the constructor counts as this chunk's data, so the object must go
  // out of scope before the next chunk begins. A chunk with 10 bytes of data gets the size 16.
  ~Chunk() { out_.dwordAt(start_, static_cast<std::uint32_t>(out_.size() - start_)); }

 private:
  Bytes& out_;
  std::size_t start_;
};

// Packs the pixels as a zlib stream. compressBound gives the largest size the stream can have, and
// compress2 replaces it with the size used, to which the buffer is then cut.
std::vector<std::uint8_t> compressed(std::span<const std::uint8_t> pixels) {
  uLongf size = compressBound(pixels.size());
  std::vector<std::uint8_t> stream(size);
  if (compress2(stream.data(), &size, pixels.data(), pixels.size(), Z_DEFAULT_COMPRESSION) != Z_OK) return {};
  stream.resize(size);
  return stream;
}

// Writes what belongs to the whole sprite, which the format keeps in the first frame: profile,
// palette, layers, tags and slices. Each chunk adds to the caller's count, which ends up in the
// frame header, so a chunk added here must be counted too.
void writeFirstFrameChunks(Bytes& out, const AsepriteSprite& sprite, int& chunks) {
  {
    // The enclosing braces end the chunk's life, and so set its size, before the palette chunk
    // starts.
    Chunk profile(out, kColourProfileChunk);
    out.word(kSrgbProfile);
    out.word(0);
    out.dword(0);
    out.zeros(8);
  }
  {
    Chunk palette(out, kPaletteChunk);
    out.dword(static_cast<std::uint32_t>(sprite.palette.size()));
    out.dword(0);
    // The first and last index are both inclusive: a palette of 256 colours is written as 0 to
    // 255.
    out.dword(static_cast<std::uint32_t>(sprite.palette.size()) - 1);
    out.zeros(8);
    for (const AsepriteColour& colour : sprite.palette) {
      out.word(0);
      out.bytes(std::vector<std::uint8_t>{colour.red, colour.green, colour.blue, colour.alpha});
    }
  }
  chunks += 2;
  for (const AsepriteLayer& layer : sprite.layers) {
    Chunk chunk(out, kLayerChunk);
    out.word(static_cast<std::uint16_t>((layer.visible ? kLayerVisible : 0) | kLayerEditable |
                                        (layer.background ? kLayerBackground : 0)));
    out.word(static_cast<std::uint16_t>(layer.kind));
    out.word(static_cast<std::uint16_t>(layer.childLevel));
    out.zeros(4);
    out.word(static_cast<std::uint16_t>(layer.blendMode));
    out.byte(static_cast<std::uint8_t>(layer.opacity));
    out.zeros(3);
    out.string(layer.name);
    ++chunks;
  }
  if (!sprite.tags.empty()) {
    Chunk chunk(out, kTagsChunk);
    out.word(static_cast<std::uint16_t>(sprite.tags.size()));
    out.zeros(8);
    for (const AsepriteTag& tag : sprite.tags) {
      out.word(static_cast<std::uint16_t>(tag.from));
      out.word(static_cast<std::uint16_t>(tag.to));
      out.byte(0);  // forward
      out.word(0);  // repeated for ever
      out.zeros(6);
      out.bytes(kTagColour);
      out.byte(0);
      out.string(tag.name);
    }
    ++chunks;
  }
  for (const AsepriteSlice& slice : sprite.slices) {
    Chunk chunk(out, kSliceChunk);
    // The pivot flag holds for the whole slice, not for a single key. One key with a pivot
    // therefore makes every key carry two more numbers, and keys without one get (0, 0).
    const bool pivots =
        std::any_of(slice.keys.begin(), slice.keys.end(), [](const AsepriteSliceKey& key) { return key.pivot; });
    out.dword(static_cast<std::uint32_t>(slice.keys.size()));
    out.dword(pivots ? kSliceHasPivot : 0);
    out.dword(0);
    out.string(slice.name);
    for (const AsepriteSliceKey& key : slice.keys) {
      out.dword(static_cast<std::uint32_t>(key.frame));
      out.dword(static_cast<std::uint32_t>(key.x));
      out.dword(static_cast<std::uint32_t>(key.y));
      out.dword(static_cast<std::uint32_t>(key.width));
      out.dword(static_cast<std::uint32_t>(key.height));
      if (!pivots) continue;
      const auto pivot = key.pivot.value_or(std::pair{0, 0});
      out.dword(static_cast<std::uint32_t>(pivot.first));
      out.dword(static_cast<std::uint32_t>(pivot.second));
    }
    ++chunks;
  }
}

// Writes one cel, either as a link to another frame's cel or with its own compressed pixels. The
// return for a link still runs the chunk's destructor, so its size is set on both paths.
void writeCel(Bytes& out, const AsepriteCel& cel) {
  Chunk chunk(out, kCelChunk);
  out.word(static_cast<std::uint16_t>(cel.layer));
  out.word(static_cast<std::uint16_t>(cel.x));
  out.word(static_cast<std::uint16_t>(cel.y));
  out.byte(static_cast<std::uint8_t>(cel.opacity));
  out.word(cel.linkedFrame ? kLinkedCel : kCompressedCel);
  out.word(static_cast<std::uint16_t>(cel.zIndex));
  out.zeros(5);
  if (cel.linkedFrame) {
    out.word(static_cast<std::uint16_t>(*cel.linkedFrame));
    return;
  }
  out.word(static_cast<std::uint16_t>(cel.width));
  out.word(static_cast<std::uint16_t>(cel.height));
  out.bytes(compressed(cel.pixels));
}

// Reads little-endian numbers within the file, and remembers a read past
// the end of what it was given.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool failed() const { return failed_; }
  // Gives 0 after a failure, so that a later skip or take of one byte or more fails as well.
  std::size_t left() const { return failed_ ? 0 : bytes_.size() - at_; }

  // Past the end it gives 0 and sets the failure flag, which is never cleared. Callers can thus
  // read several fields in a row and test failed() once afterwards.
  std::uint8_t byte() {
    if (at_ >= bytes_.size()) {
      failed_ = true;
      return 0;
    }
    return bytes_[at_++];
  }
  std::uint16_t word() {
    // The low byte is read in a statement of its own, because the operands of | have no fixed
    // order and both calls move the position.
    const std::uint16_t low = byte();
    return static_cast<std::uint16_t>(low | (byte() << 8));
  }
  std::int16_t shortNumber() { return static_cast<std::int16_t>(word()); }
  std::uint32_t dword() {
    const std::uint32_t low = word();
    return low | (static_cast<std::uint32_t>(word()) << 16);
  }
  std::int32_t longNumber() { return static_cast<std::int32_t>(dword()); }
  void skip(std::size_t count) {
    if (count > left()) {
      failed_ = true;
      return;
    }
    at_ += count;
  }
  // Gives a view into the bytes, not a copy, so the file's data must stay alive while the view is
  // used. A count beyond what is left moves nothing and gives an empty view.
  std::span<const std::uint8_t> take(std::size_t count) {
    if (count > left()) {
      failed_ = true;
      return {};
    }
    at_ += count;
    return bytes_.subspan(at_ - count, count);
  }
  std::string string() {
    const std::span<const std::uint8_t> text = take(word());
    return {text.begin(), text.end()};
  }
  // A part of the bytes, read on its own.
  Reader part(std::size_t count) { return Reader(take(count)); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  bool failed_ = false;
};

// Fills the caller's sprite and, on failure, the caller's problem text. The header flags and the
// palette choice are kept between chunks, so one object serves one file.
class SpriteReader {
 public:
  SpriteReader(AsepriteSprite& sprite, std::string& problem) : sprite_(sprite), problem_(problem) {}

  // Reads the header, then as many frames as it announces. A false result can leave the sprite
  // partly filled.
  bool read(Reader& file) {
    // With fewer than 128 bytes the part is empty, so its first read fails and the check below
    // refuses the file.
    Reader header = file.part(kHeaderBytes);
    header.dword();
    const std::uint16_t magic = header.word();
    const int frames = header.word();
    sprite_.width = header.word();
    sprite_.height = header.word();
    const int depth = header.word();
    flags_ = header.dword();
    // Passes over the word that the writer fills with the first frame's duration, and the eight
    // bytes of zeros behind it.
    header.skip(2 + 8);
    sprite_.transparentIndex = header.byte();
    if (header.failed() || magic != kFileMagic) return fail("is not an Aseprite file");
    if (depth != 8 && depth != 16 && depth != 32)
      return fail("holds pixels of " + std::to_string(depth) + " bits, which Aseprite does not write");
    sprite_.depth = static_cast<AsepriteDepth>(depth);
    if (sprite_.width == 0 || sprite_.height == 0) return fail("has a canvas of no pixels");
    for (int frame = 0; frame < frames; ++frame) {
      if (!readFrame(file, frame)) return false;
    }
    return true;
  }

 private:
  // Returns false so that a caller can report and leave in one statement. The texts have no
  // subject, as in "has a canvas of no pixels".
  bool fail(const std::string& what) {
    problem_ = what;
    return false;
  }
  bool damaged(int frame) { return fail("is damaged in frame " + std::to_string(frame)); }

  // Reads one frame and moves the file past it, whatever its chunks leave unread.
  bool readFrame(Reader& file, int number) {
    const std::uint32_t bytes = file.dword();
    // The size includes its own four bytes, which are already read: a frame of 16 bytes has 12
    // left, the rest of its header. Testing the minimum first keeps the subtraction from wrapping
    // around.
    if (file.failed() || bytes < kFrameHeaderBytes || bytes - 4 > file.left()) return damaged(number);
    Reader frame = file.part(bytes - 4);
    const std::uint16_t magic = frame.word();
    const std::uint16_t oldChunks = frame.word();
    // The reference stays valid because no other frame is added until this one is finished.
    AsepriteFrame& read = sprite_.frames.emplace_back();
    read.durationMs = frame.word();
    frame.skip(2);
    const std::uint32_t newChunks = frame.dword();
    if (magic != kFrameMagic) return damaged(number);
    // The new count has 32 bits and wins unless it is 0; only then does the 16-bit one apply.
    const std::uint32_t chunks = newChunks == 0 ? oldChunks : newChunks;
    for (std::uint32_t chunk = 0; chunk < chunks; ++chunk) {
      const std::uint32_t size = frame.dword();
      const std::uint16_t type = frame.word();
      if (frame.failed() || size < kChunkHeaderBytes || size - kChunkHeaderBytes > frame.left()) return damaged(number);
      // Taking the whole chunk out of the frame puts the next read at the next chunk, even when
      // this one is of a type nobody reads or has bytes left over.
      Reader data = frame.part(size - kChunkHeaderBytes);
      if (!readChunk(type, data, read, number)) return false;
      // The chunk readers need not report data that ends too early: their loops stop at the
      // failure, and it becomes an error here.
      if (data.failed()) return damaged(number);
    }
    return true;
  }

  bool readChunk(std::uint16_t type, Reader& data, AsepriteFrame& frame, int number) {
    switch (type) {
      case kPaletteChunk:
        newPalette_ = true;
        return readPalette(data);
      case kOldPaletteChunk:
        // Once a new palette chunk has been met in any frame, old ones are passed over, as they
        // would overwrite its colours and set their alpha to 255.
        return newPalette_ || readOldPalette(data);
      case kLayerChunk:
        return readLayer(data);
      case kCelChunk:
        return readCel(data, frame, number);
      case kSliceChunk:
        return readSlice(data);
      // Other types, among them the tags and the colour profile, are passed over without an error.
      default:
        return true;
    }
  }

  // Changes the entries from first to last and leaves the others as an earlier chunk set them.
  // With size 4, first 1 and last 2, entries 1 and 2 are read.
  bool readPalette(Reader& data) {
    const std::uint32_t size = data.dword();
    const std::uint32_t first = data.dword();
    const std::uint32_t last = data.dword();
    data.skip(8);
    // Since last must be below size, every index in the loop lies inside the resized palette; a
    // size of 0 is refused by the same test.
    if (size > 65536 || last < first || last >= size) return fail("has a damaged palette");
    sprite_.palette.resize(size);
    for (std::uint32_t entry = first; entry <= last && !data.failed(); ++entry) {
      const std::uint16_t entryFlags = data.word();
      AsepriteColour& colour = sprite_.palette[entry];
      colour = {data.byte(), data.byte(), data.byte(), data.byte()};
      // The name is not kept, but must be read to reach the next entry.
      if ((entryFlags & kPaletteEntryHasName) != 0) data.string();
    }
    return true;
  }

  // The chunk is a list of packets, each with a number of entries to leave out and a number of
  // colours. The position carries on between packets: leaving out 2 and reading 3 fills entries 2
  // to 4, and leaving out 1 more then starts at 6.
  bool readOldPalette(Reader& data) {
    const int packets = data.word();
    std::size_t entry = 0;
    for (int packet = 0; packet < packets && !data.failed(); ++packet) {
      entry += data.byte();
      int count = data.byte();
      // A count of one byte cannot hold 256, so the format writes that as 0.
      if (count == 0) count = 256;
      for (int at = 0; at < count && !data.failed(); ++at, ++entry) {
        if (entry >= sprite_.palette.size()) sprite_.palette.resize(entry + 1);
        // An old entry has three bytes and no alpha, so it becomes opaque. The braces fix the
        // order of the reads from left to right.
        sprite_.palette[entry] = {data.byte(), data.byte(), data.byte(), 255};
      }
    }
    return true;
  }

  bool readLayer(Reader& data) {
    AsepriteLayer layer;
    const std::uint16_t layerFlags = data.word();
    layer.visible = (layerFlags & kLayerVisible) != 0;
    layer.background = (layerFlags & kLayerBackground) != 0;
    layer.reference = (layerFlags & kLayerReference) != 0;
    const std::uint16_t kind = data.word();
    if (kind > static_cast<std::uint16_t>(AsepriteLayerKind::Tilemap)) return fail("has a layer of an unknown kind");
    layer.kind = static_cast<AsepriteLayerKind>(kind);
    layer.childLevel = data.word();
    data.skip(4);
    layer.blendMode = data.word();
    const std::uint8_t opacity = data.byte();
    // Without the header's flag the stored opacity means nothing, and the layer counts as opaque.
    layer.opacity = (flags_ & kLayerOpacityValid) != 0 ? opacity : 255;
    data.skip(3);
    layer.name = data.string();
    sprite_.layers.push_back(std::move(layer));
    return true;
  }

  // Reads the fields that all cels share, then by kind a frame number, nothing more, or a size and
  // pixels. Linked cels and tilemaps are kept without pixels, so the sprite's user must look at
  // linkedFrame and tilemap first.
  bool readCel(Reader& data, AsepriteFrame& frame, int number) {
    AsepriteCel cel;
    cel.layer = data.word();
    cel.x = data.shortNumber();
    cel.y = data.shortNumber();
    cel.opacity = data.byte();
    const std::uint16_t kind = data.word();
    cel.zIndex = data.shortNumber();
    data.skip(5);
    if (kind == kLinkedCel) {
      cel.linkedFrame = data.word();
      frame.cels.push_back(std::move(cel));
      return true;
    }
    if (kind == kTilemapCel) {
      cel.tilemap = true;
      frame.cels.push_back(std::move(cel));
      return true;
    }
    if (kind != kRawCel && kind != kCompressedCel)
      return fail("has a cel of an unknown kind in frame " + std::to_string(number));
    cel.width = data.word();
    cel.height = data.word();
    // Tested before any memory is taken, as two 16-bit sides can ask for over four thousand
    // million pixels. The product is formed in 64 bits because it would overflow an int.
    if (std::int64_t{cel.width} * cel.height > kLargestAsepriteCelPixels)
      return fail("has a cel of " + std::to_string(cel.width) + "x" + std::to_string(cel.height) + " pixels in frame " +
                  std::to_string(number) + ", more than a frame can hold");
    const std::size_t size = static_cast<std::size_t>(cel.width) * cel.height * bytesPerPixel(sprite_.depth);
    const std::span<const std::uint8_t> stored = data.take(data.left());
    if (kind == kRawCel) {
      // Raw data may be longer than the cel needs; the surplus is ignored.
      if (stored.size() < size) return damaged(number);
      cel.pixels.assign(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(size));
    } else {
      cel.pixels.resize(size);
      // Holds the room in the buffer going in and the bytes produced coming out. A stream that
      // unpacks to more than the cel fails in uncompress, and one that gives less fails the
      // comparison.
      uLongf unpacked = size;
      if (uncompress(cel.pixels.data(), &unpacked, stored.data(), stored.size()) != Z_OK || unpacked != size)
        return fail("has a cel whose pixels are damaged in frame " + std::to_string(number));
    }
    frame.cels.push_back(std::move(cel));
    return true;
  }

  bool readSlice(Reader& data) {
    AsepriteSlice slice;
    const std::uint32_t keys = data.dword();
    const std::uint32_t sliceFlags = data.dword();
    data.skip(4);
    slice.name = data.string();
    // The key count is taken from the file unchecked, so it is the failure flag that ends the loop
    // when the data runs out.
    for (std::uint32_t key = 0; key < keys && !data.failed(); ++key) {
      AsepriteSliceKey read;
      read.frame = static_cast<int>(data.dword());
      read.x = data.longNumber();
      read.y = data.longNumber();
      read.width = static_cast<int>(data.dword());
      read.height = static_cast<int>(data.dword());
      // The four numbers of the nine-patch centre are not kept, but they stand before the pivot
      // and must be passed.
      if ((sliceFlags & kSliceNinePatch) != 0) data.skip(16);
      if ((sliceFlags & kSliceHasPivot) != 0) {
        const int x = data.longNumber();
        read.pivot = std::pair{x, data.longNumber()};
      }
      slice.keys.push_back(read);
    }
    sprite_.slices.push_back(std::move(slice));
    return true;
  }

  AsepriteSprite& sprite_;
  std::string& problem_;
  std::uint32_t flags_ = 0;
  bool newPalette_ = false;
};

}  // namespace

// Writes the header, then each frame with its cels, and patches a size or count as soon as the
// bytes it covers are there.
std::vector<std::uint8_t> writeAseprite(const AsepriteSprite& sprite) {
  std::vector<std::uint8_t> file;
  Bytes out(file);
  out.dword(0);
  out.word(kFileMagic);
  out.word(static_cast<std::uint16_t>(sprite.frames.size()));
  out.word(static_cast<std::uint16_t>(sprite.width));
  out.word(static_cast<std::uint16_t>(sprite.height));
  out.word(static_cast<std::uint16_t>(sprite.depth));
  out.dword(kLayerOpacityValid);
  out.word(static_cast<std::uint16_t>(sprite.frames.empty() ? 100 : sprite.frames.front().durationMs));
  out.zeros(8);
  out.byte(static_cast<std::uint8_t>(sprite.transparentIndex));
  out.zeros(3);
  out.word(static_cast<std::uint16_t>(sprite.palette.size()));
  out.byte(1);  // square pixels
  out.byte(1);
  out.word(0);
  out.word(0);
  out.word(kGridSide);
  out.word(kGridSide);
  // The fields above take 44 bytes, so 84 zeros fill the header to its 128.
  out.zeros(84);
  for (std::size_t number = 0; number < sprite.frames.size(); ++number) {
    const AsepriteFrame& frame = sprite.frames[number];
    const std::size_t start = out.size();
    out.dword(0);
    out.word(kFrameMagic);
    // The old count lies 6 bytes into the frame and the new one 12, hence the + 6 when it is
    // patched below.
    const std::size_t chunkCount = out.size();
    out.word(0);
    out.word(static_cast<std::uint16_t>(frame.durationMs));
    out.zeros(2);
    out.dword(0);
    int chunks = 0;
    if (number == 0) writeFirstFrameChunks(out, sprite, chunks);
    for (const AsepriteCel& cel : frame.cels) {
      writeCel(out, cel);
      ++chunks;
    }
    out.dwordAt(start, static_cast<std::uint32_t>(out.size() - start));
    // The old count beside the new one, as far as it reaches.
    file[chunkCount] = static_cast<std::uint8_t>(std::min(chunks, 0xFFFF));
    file[chunkCount + 1] = static_cast<std::uint8_t>(std::min(chunks, 0xFFFF) >> 8);
    // For 70000 chunks the old count holds 65535 and this one 70000, which is the one the reader
    // takes.
    out.dwordAt(chunkCount + 6, static_cast<std::uint32_t>(chunks));
  }
  out.dwordAt(0, static_cast<std::uint32_t>(file.size()));
  return file;
}

// The text in problem is set only on failure; after a success it is as the caller left it.
std::optional<AsepriteSprite> readAseprite(std::span<const std::uint8_t> file, std::string& problem) {
  AsepriteSprite sprite;
  Reader reader(file);
  SpriteReader spriteReader(sprite, problem);
  if (!spriteReader.read(reader)) return std::nullopt;
  return sprite;
}

}  // namespace qzgfx
