#include "frame_capture.h"

#include <algorithm>

#include "archive/frame_decoder.h"

namespace qzgfx {
namespace {

constexpr int kFirstFillColour = 0;
constexpr int kSecondFillColour = 255;

}  // namespace

FrameCapture::FrameCapture() { screen_.enterGraphicsMode(); }

int drawnRows(const FrameHeader& header, const RowStartTable& rows) {
  return std::clamp<int>(header.height, 0, rows.rowCount);
}

FrameImage FrameCapture::capture(InputFile& archive, const FrameHeader& header, const RowStartTable& rows) {
  FrameImage picture(std::max<int>(header.width, 0), drawnRows(header, rows));
  // The decoder draws on the screen only, so a larger frame is drawn once
  // for each screen-sized tile of its rectangle, moved to lie on the screen.
  for (int top = 0; top < picture.height; top += kScreenHeight) {
    for (int left = 0; left < picture.width; left += kScreenWidth) {
      const int tileWidth = std::min(kScreenWidth, picture.width - left);
      const int tileHeight = std::min(kScreenHeight, picture.height - top);
      // A pixel that the decoder leaves alone keeps the colour it had, so
      // drawing on two fills tells it apart from one drawn in any colour.
      screen_.fillBox(0, 0, tileWidth - 1, tileHeight - 1, kFirstFillColour);
      decodeFrame(archive, header, rows, -left, -top, screen_);
      const auto& screen = screen_.pixels();
      for (int y = 0; y < tileHeight; ++y)
        std::copy_n(screen.begin() + y * kScreenWidth, tileWidth, firstFill_.begin() + y * tileWidth);
      screen_.fillBox(0, 0, tileWidth - 1, tileHeight - 1, kSecondFillColour);
      decodeFrame(archive, header, rows, -left, -top, screen_);
      for (int y = 0; y < tileHeight; ++y) {
        const std::uint8_t* first = firstFill_.data() + y * tileWidth;
        const std::uint8_t* second = screen.data() + y * kScreenWidth;
        int* out = picture.pixels.data() + static_cast<std::size_t>(top + y) * picture.width + left;
        for (int x = 0; x < tileWidth; ++x)
          if (first[x] == second[x]) out[x] = second[x];
      }
    }
  }
  return picture;
}

}  // namespace qzgfx
