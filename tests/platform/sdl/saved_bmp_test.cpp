// A saved BMP read back by SDL's own BMP loader, a reader that shares no
// code with the writer.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/export_support.h"
#include "support/game_folder.h"
#include "viewer/viewer_state.h"

namespace qzgfx {
namespace {

using fixtures::GameFolder;
using fixtures::joined;
using fixtures::patternFrame;
using fixtures::placingSaveArea;
using fixtures::runViewerIn;
using fixtures::savingAs;
using fixtures::testPalette;

// Lets unique_ptr free the surface even when an ASSERT leaves the test early.
struct SurfaceFree {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};

// Has the viewer save SDL.BMP, then compares size, palette and pixels with the screen of the same
// run. The assertions stop at the first difference, so one shifted row does not print thousands of
// messages.
TEST(SavedBmpTest, SdlsReaderSeesEveryPixelAndColourTheScreenShowed) {
  GameFolder folder;
  folder.writePalette(testPalette());
  folder.writeArchive("QZSHAPES.FLX", {EncodedShape{{patternFrame(280, 150, 140, 140)}}});
  // The whole view, and an area five pixels wide whose rows are padded.
  for (const SaveArea area : {SaveArea{}, SaveArea{37, 20, 41, 60}}) {
    const auto run =
        runViewerIn(folder, joined({placingSaveArea(area.x1, area.y1, area.x2, area.y2), savingAs("SDL")}));
    const std::unique_ptr<SDL_Surface, SurfaceFree> image(SDL_LoadBMP((folder.path() / "SDL.BMP").c_str()));
    ASSERT_TRUE(image) << SDL_GetError();
    // The pixel loop reads one byte for each pixel, which holds only at this depth.
    ASSERT_EQ(image->format->BitsPerPixel, 8);
    // Both corners belong to the area, hence the + 1: 41 - 37 + 1 is 5 wide, and a BMP row of 5
    // bytes is padded to 8.
    ASSERT_EQ(image->w, area.x2 - area.x1 + 1);
    ASSERT_EQ(image->h, area.y2 - area.y1 + 1);

    const SDL_Palette* colours = image->format->palette;
    ASSERT_NE(colours, nullptr);
    ASSERT_EQ(colours->ncolors, kPaletteEntries);
    const auto expected = widenedPalette(run.screen().palette());
    for (int entry = 0; entry < kPaletteEntries; ++entry) {
      const SDL_Color colour = colours->colors[entry];
      ASSERT_EQ(colour.r, expected[entry].red) << "colour " << entry;
      ASSERT_EQ(colour.g, expected[entry].green) << "colour " << entry;
      ASSERT_EQ(colour.b, expected[entry].blue) << "colour " << entry;
    }
    const auto* pixels = static_cast<const std::uint8_t*>(image->pixels);
    for (int y = 0; y < image->h; ++y) {
      for (int x = 0; x < image->w; ++x) {
        // Rows are pitch bytes apart, which can be more than the width. Pixel 0,0 of the second
        // image is 37,20 on the screen.
        ASSERT_EQ(pixels[y * image->pitch + x], run.pixel(area.x1 + x, area.y1 + y)) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace qzgfx
