#include "image/gif_files.h"

#include <gif_lib.h>

namespace qzgfx {
namespace {

// What a frame leaves when the next one comes: the picture's background,
// which readers show as transparent, so that a frame's gaps show nothing
// of the frame before it.
constexpr int kRestoreToBackground = 2;

int handToSink(GifFileType* gif, const GifByteType* bytes, int length) {
  (*static_cast<GifWriter::Sink*>(gif->UserData))({bytes, static_cast<std::size_t>(length)});
  return length;
}

}  // namespace

GifWriter::GifWriter(int width, int height, const std::array<RgbColour, kPaletteEntries>& palette, Sink sink)
    : sink_(std::move(sink)), width_(width), height_(height) {
  int error = 0;
  gif_ = EGifOpen(&sink_, handToSink, &error);
  if (gif_ == nullptr) {
    failed_ = true;
    return;
  }
  std::array<GifColorType, kPaletteEntries> colours{};
  for (int entry = 0; entry < kPaletteEntries; ++entry)
    colours[entry] = {palette[entry].red, palette[entry].green, palette[entry].blue};
  ColorMapObject* map = GifMakeMapObject(kPaletteEntries, colours.data());
  // The frames' timing and transparency are extensions of the 89a version.
  EGifSetGifVersion(gif_, true);
  failed_ = map == nullptr || EGifPutScreenDesc(gif_, width, height, 8, 0, map) != GIF_OK;
  GifFreeMapObject(map);
  // The application extension that makes readers loop: for ever (0).
  static constexpr char kLooping[] = "NETSCAPE2.0";
  static constexpr std::array<GifByteType, 3> kForEver = {1, 0, 0};
  failed_ = failed_ || EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
            EGifPutExtensionBlock(gif_, sizeof kLooping - 1, kLooping) != GIF_OK ||
            EGifPutExtensionBlock(gif_, kForEver.size(), kForEver.data()) != GIF_OK ||
            EGifPutExtensionTrailer(gif_) != GIF_OK;
}

GifWriter::~GifWriter() {
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

void GifWriter::beginFrame(int delayHundredths, std::optional<int> transparentIndex) {
  if (failed_) return;
  const std::array<GifByteType, 4> control = {
      static_cast<GifByteType>(kRestoreToBackground << 2 | (transparentIndex ? 1 : 0)),
      static_cast<GifByteType>(delayHundredths & 0xFF), static_cast<GifByteType>((delayHundredths >> 8) & 0xFF),
      static_cast<GifByteType>(transparentIndex.value_or(0))};
  failed_ = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, control.size(), control.data()) != GIF_OK ||
            EGifPutImageDesc(gif_, 0, 0, width_, height_, false, nullptr) != GIF_OK;
}

void GifWriter::writeRow(std::span<const std::uint8_t> row) {
  if (failed_) return;
  // giflib takes the row as writable, though it only reads it.
  row_.assign(row.begin(), row.end());
  failed_ = static_cast<int>(row_.size()) != width_ ||
            EGifPutLine(gif_, row_.data(), static_cast<int>(row_.size())) != GIF_OK;
}

bool GifWriter::finish() {
  if (gif_ == nullptr) return false;
  const bool closed = EGifCloseFile(gif_, nullptr) == GIF_OK;
  gif_ = nullptr;
  return closed && !failed_;
}

}  // namespace qzgfx
