/*
 * Draws an archive's frames into palette indices, encodes them to PNG in memory with libpng, and
 * times an export run against that encoding. The encoders share one template, which takes a
 * callable for what differs between colour types, and they return a size, since the bytes
 * themselves are dropped. In the measurement, the export's files are read back before its folder
 * is removed, because both the byte counters and the optional floor run work from that first
 * reading.
 */
#include "libpng_alone.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <set>

#include "archive/archive_reader.h"
#include "file_floor.h"
#include "sprites.h"
#include "sprites/frame_capture.h"

namespace qzgfx::bench {
namespace {

// libpng hands the file over in pieces, in file order, so each is appended. The io pointer must be
// the vector that png_set_write_fn was given, as the cast can't check it.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* file = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  file->insert(file->end(), data, data + length);
}

// A whole PNG of 8-bit rows, with libpng's default filtering and
// compression; setUp adds what the colour type needs before the header goes out.
template <typename SetUp>
std::size_t encodeRows(int width, int height, int colourType, const std::uint8_t* rows, SetUp setUp) {
  std::vector<std::uint8_t> file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to here, so a failed encoding returns 0 and adds
  // nothing to a caller's sum.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return 0;
  }
  png_set_write_fn(png, &file, appendBytes, nullptr);
  png_set_IHDR(png, info, width, height, 8, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Runs between the two calls because png_set_PLTE looks at the colour type from IHDR, and
  // png_write_info is what writes the palette and tRNS. A row filter set here also stands, since
  // libpng picks its default when none was chosen.
  setUp(png, info);
  png_write_info(png, info);
  // Rows lie one after the other without padding: an RGB picture 10 pixels wide has rows of 30
  // bytes, so row 2 starts at byte 60.
  const int bytesPerPixel = colourType == PNG_COLOR_TYPE_RGB ? 3 : colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 1;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * bytesPerPixel;
  for (int y = 0; y < height; ++y) png_write_row(png, rows + y * rowBytes);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return file.size();
}

}  // namespace

std::vector<IndexedPicture> archivePictures(const std::filesystem::path& archivePath) {
  std::vector<IndexedPicture> pictures;
  ArchiveReader reader;
  reader.open(archivePath);
  // A record is known by its start and its size together, so frames that begin at one place with
  // different sizes count as two.
  std::set<std::pair<FilePosition, std::int32_t>> records;
  for (int entry = 0; entry < reader.entryCount(); ++entry) {
    if (reader.isEmpty(entry)) continue;
    for (int frame = 0, frames = reader.loadShape(entry); frame < frames; ++frame) {
      // Tested before loadFrame, so a shared record is decoded once. loadShape has to come first,
      // as frameStart and frameSize are asked about the shape it loaded.
      if (!records.emplace(reader.frameStart(frame), reader.frameSize(frame)).second) continue;
      reader.loadFrame(frame);
      const FrameImage image = sprites::captureFrame(reader.file(), reader.header(), reader.rows()).image;
      // PNG has no pictures of zero width or height, and libpng would refuse them.
      if (image.width == 0 || image.height == 0) continue;
      sprites::PictureIndices indices;
      indices.add(image);
      // The -1 stays for a picture without gaps, and later means that no tRNS is written.
      IndexedPicture picture{image.width, image.height, {}, -1};
      if (indices.gaps) picture.transparent = indices.firstUnused().value_or(kPaletteEntries);
      for (const int pixel : image.pixels)
        picture.indices.push_back(
            static_cast<std::uint8_t>(pixel == FrameImage::kTransparent ? picture.transparent : pixel));
      pictures.push_back(std::move(picture));
    }
  }
  return pictures;
}

// Entries keep their order, so a picture's indices name the same colours in libpng's form.
std::array<png_color, kPaletteEntries> pngColours(const Palette& palette) {
  std::array<png_color, kPaletteEntries> colours{};
  const auto widened = widenedPalette(palette);
  std::transform(widened.begin(), widened.end(), colours.begin(), [](const RgbColour& colour) {
    return png_color{colour.red, colour.green, colour.blue};
  });
  return colours;
}

std::size_t encodeWithLibpng(const IndexedPicture& picture, const std::array<png_color, kPaletteEntries>& colours) {
  return encodeRows(picture.width, picture.height, PNG_COLOR_TYPE_PALETTE, picture.indices.data(),
                    [&](png_structp png, png_infop info) {
                      png_set_PLTE(png, info, colours.data(), kPaletteEntries);
                      std::array<png_byte, kPaletteEntries> alpha{};
                      alpha.fill(255);
                      // PNG takes entries past the end of tRNS as opaque, so the table stops at
                      // the gaps' index: for index 3 it is 255, 255, 255, 0. libpng copies both
                      // tables, so alpha may go out of scope before the header is written.
                      if (picture.transparent >= 0) {
                        alpha[picture.transparent] = 0;
                        png_set_tRNS(png, info, alpha.data(), picture.transparent + 1, nullptr);
                      }
                    });
}

std::size_t encodeRgbWithLibpng(const std::vector<std::uint8_t>& pixels, int width, int height,
                                RgbFiltering filtering) {
  return encodeRows(width, height, PNG_COLOR_TYPE_RGB, pixels.data(), [filtering](png_structp png, png_infop) {
    // Default makes no call at all, which leaves the choice of filters to libpng. The pixels must
    // hold 3 * width * height bytes.
    if (filtering == RgbFiltering::None) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  });
}

std::size_t encodeRgbaWithLibpng(const std::vector<std::uint8_t>& pixels, int width, int height) {
  return encodeRows(width, height, PNG_COLOR_TYPE_RGB_ALPHA, pixels.data(), [](png_structp, png_infop) {});
}

void measureExportAgainstLibpng(benchmark::State& state, const std::vector<std::string>& exportArguments,
                                const std::filesystem::path& output, const std::vector<IndexedPicture>& pictures,
                                const std::array<png_color, kPaletteEntries>& colours, int floorThreads) {
  using Clock = std::chrono::steady_clock;
  Clock::duration exporting{};
  Clock::duration encoding{};
  double floorSeconds = 0;
  std::size_t exportBytes = 0;
  std::size_t libpngBytes = 0;
  std::vector<WrittenFile> written;
  // Beside the output folder and not in it, so that filesBelow(output) can't count the floor's
  // files.
  const std::filesystem::path floorOutput = output.string() + "-floor";
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const int status = runSprites(exportArguments, std::cerr);
    const Clock::time_point exported = Clock::now();
    if (status != 0) {
      state.SkipWithError("the export failed");
      break;
    }
    // Reset in each iteration, so the size reported is that of one pass, while the times add up
    // over all of them.
    libpngBytes = 0;
    for (const IndexedPicture& picture : pictures) libpngBytes += encodeWithLibpng(picture, colours);
    exporting += exported - start;
    encoding += Clock::now() - exported;
    state.SetIterationTime(std::chrono::duration<double>(exported - start).count());
    // The files are read in the first iteration and kept for later ones, outside both timed spans.
    if (written.empty()) {
      written = filesBelow(output);
      exportBytes = 0;
      for (const WrittenFile& file : written)
        if (file.relative.extension() == ".png") exportBytes += file.bytes.size();
    }
    std::filesystem::remove_all(output);
    if (floorThreads > 0) {
      const double seconds = makeFiles(floorOutput, written, floorThreads);
      std::filesystem::remove_all(floorOutput);
      // A negative time means that makeFiles failed. Its folder is removed before this test, so a
      // failure leaves nothing behind.
      if (seconds < 0) {
        state.SkipWithError("the files could not be made");
        break;
      }
      floorSeconds += seconds;
    }
  }
  const double iterations = static_cast<double>(state.iterations());
  const double exportSeconds = std::chrono::duration<double>(exporting).count();
  state.counters["frames"] = static_cast<double>(pictures.size());
  state.counters["export_ms"] = 1000 * exportSeconds / iterations;
  state.counters["libpng_ms"] = std::chrono::duration<double, std::milli>(encoding).count() / iterations;
  // Both sums cover the same iterations, so the count cancels out: 1.2 s of export against 0.8 s
  // of libpng gives 1.5.
  state.counters["export_to_libpng"] = exportSeconds / std::chrono::duration<double>(encoding).count();
  state.counters["png_MB"] = static_cast<double>(exportBytes) / 1e6;
  state.counters["libpng_MB"] = static_cast<double>(libpngBytes) / 1e6;
  state.counters["bytes_to_libpng"] = static_cast<double>(exportBytes) / static_cast<double>(libpngBytes);
  if (floorThreads > 0) {
    state.counters["floor_ms"] = 1000 * floorSeconds / iterations;
    state.counters["export_to_floor"] = exportSeconds / floorSeconds;
  }
}

}  // namespace qzgfx::bench
