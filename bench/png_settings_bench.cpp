// The PNG encoder's settings tried on the game-sized archive, each beside
// libpng's defaults as the export and the sheet used them before, one run
// after the other on one thread: the export's 16,032 pictures
// (BM_ExportPngSettings) and the contact sheet's pages
// (BM_SheetPngSettings). Times are the thread's processor time, which other
// work on a shared machine slows less than it slows the clock; each row's
// own setting and its reference are timed alike, so their ratio holds.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <png.h>
#include <time.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "game_sized_archive.h"
#include "image/png_files.h"
#include "libpng_alone.h"

namespace qzgfx {
namespace {

// Seconds of processor time this thread has used. A single value means nothing; callers subtract
// two. Work done on other threads would not be counted.
double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// An indexed picture, with its palette, as an encoder is given it.
struct IndexedImage {
  int width = 0;
  int height = 0;
  // One byte a pixel, width * height of them, row after row. Neither this nor the palette is
  // owned: what they point into must outlive the image and not be reallocated.
  const std::uint8_t* indices = nullptr;
  // Must hold entriesNeeded entries, and kPaletteEntries of them where a setting writes the
  // palette whole.
  const png_color* palette = nullptr;
  // The entries up to the highest index used (or the gaps' index).
  int entriesNeeded = kPaletteEntries;
  // The gaps' index, or -1 for a picture without gaps, which then gets no tRNS chunk.
  int transparent = -1;
};

// How a setting's encoder cuts the palette.
enum class Palettes { Whole = 0, Cut = 1 };

// Settings are filled in by position, so the order of the fields matters: {6, Z_RLE} is a level
// and a strategy, unfiltered and with the palette cut. zlib takes Z_DEFAULT_COMPRESSION as level
// 6, so {} is level 6 too.
struct LibpngSetting {
  int level = Z_DEFAULT_COMPRESSION;
  int strategy = Z_DEFAULT_STRATEGY;
  int filters = PNG_FILTER_NONE;
  Palettes palettes = Palettes::Cut;
};

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* file = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  file->insert(file->end(), data, data + length);
}

std::size_t encodeWithLibpngAs(const IndexedImage& image, const LibpngSetting& setting) {
  std::vector<std::uint8_t> file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // An error inside libpng lands here, and the picture then counts as 0 bytes.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return 0;
  }
  png_set_write_fn(png, &file, appendBytes, nullptr);
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Whole reads kPaletteEntries entries whatever the image needs. A sheet page's palette holds
  // just the colours it uses, so Whole is kept to the export's pictures.
  png_set_PLTE(png, info, image.palette, setting.palettes == Palettes::Cut ? image.entriesNeeded : kPaletteEntries);
  if (image.transparent >= 0) {
    std::array<png_byte, kPaletteEntries> alpha{};
    alpha.fill(255);
    alpha[image.transparent] = 0;
    png_set_tRNS(png, info, alpha.data(), image.transparent + 1, nullptr);
  }
  png_set_compression_level(png, setting.level);
  // Set even when it is the default: left to itself, libpng would take Z_FILTERED for filtered
  // rows, and the filter settings would then change two things at once. These three calls must
  // come before the first row is compressed.
  png_set_compression_strategy(png, setting.strategy);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, setting.filters);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) png_write_row(png, image.indices + static_cast<std::size_t>(y) * image.width);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return file.size();
}

// The engine's own writer, as the export and the sheet use it.
std::size_t encodeWithPngWriter(const IndexedImage& image) {
  // Converting the palette is part of each call and so of the measured time. Entries past
  // entriesNeeded stay zero, and the array lives until finish has returned, as the writer is given
  // a pointer to it.
  std::array<RgbColour, kPaletteEntries> palette{};
  std::transform(image.palette, image.palette + image.entriesNeeded, palette.begin(), [](const png_color& colour) {
    return RgbColour{colour.red, colour.green, colour.blue};
  });
  // The -1 for no gaps becomes an empty optional here.
  PngWriter writer(image.width, image.height, PngPixels::Indexed, &palette,
                   image.transparent >= 0 ? std::optional<int>(image.transparent) : std::nullopt, image.entriesNeeded);
  for (int y = 0; y < image.height; ++y)
    writer.writeRow({image.indices + static_cast<std::size_t>(y) * image.width, static_cast<std::size_t>(image.width)});
  return writer.finish().size();
}

// A PNG writer of a few lines beside a whole-buffer deflate: the chunks,
// with the image data, unfiltered, compressed in one call.
class ChunkWriter {
 public:
  using Deflate = std::function<std::size_t(const std::vector<std::uint8_t>& data, std::vector<std::uint8_t>& out)>;

  explicit ChunkWriter(Deflate deflate) : deflate_(std::move(deflate)) {}

  // Builds the file in file_ and returns its size. The three buffers are members so that their
  // memory is reused from picture to picture; each is refilled or overwritten here, so nothing of
  // the last picture remains.
  std::size_t encode(const IndexedImage& image) {
    file_.assign({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
    // Width and height take bytes 0 to 7, depth and colour type the next two. The last three stay
    // 0, which in PNG means deflate, the standard filter method and no interlacing.
    std::array<std::uint8_t, 13> header{};
    putNumber(header.data(), static_cast<std::uint32_t>(image.width));
    putNumber(header.data() + 4, static_cast<std::uint32_t>(image.height));
    header[8] = 8;
    header[9] = PNG_COLOR_TYPE_PALETTE;
    chunk("IHDR", header.data(), header.size());
    // Written straight from the png_color array, which works because an entry is three bytes, red,
    // green and blue, with no padding: 10 entries make a chunk of 30 bytes.
    chunk("PLTE", &image.palette->red, 3 * static_cast<std::size_t>(image.entriesNeeded));
    if (image.transparent >= 0) {
      std::array<std::uint8_t, kPaletteEntries> alpha{};
      alpha.fill(255);
      alpha[image.transparent] = 0;
      chunk("tRNS", alpha.data(), image.transparent + 1);
    }
    raw_.clear();
    for (int y = 0; y < image.height; ++y) {
      // PNG puts a filter byte before each row, and 0 means unfiltered. A picture 4 wide and 3
      // high thus gives 3 * 5 = 15 bytes to compress.
      raw_.push_back(0);
      raw_.insert(raw_.end(), image.indices + static_cast<std::size_t>(y) * image.width,
                  image.indices + static_cast<std::size_t>(y + 1) * image.width);
    }
    // The size set here is the room the compressor is told it has, so it must exceed the input
    // even where data doesn't shrink: 1000 raw bytes get 1000 + 500 + 1024 = 2524. The returned
    // size says how much of it was used.
    deflated_.resize(raw_.size() + raw_.size() / 2 + 1024);
    const std::size_t size = deflate_(raw_, deflated_);
    chunk("IDAT", deflated_.data(), size);
    chunk("IEND", nullptr, 0);
    return file_.size();
  }

 private:
  // PNG's numbers have their highest byte first: 258 is written as 0, 0, 1, 2.
  static void putNumber(std::uint8_t* at, std::uint32_t number) {
    for (int byte = 0; byte < 4; ++byte) at[byte] = static_cast<std::uint8_t>(number >> (24 - 8 * byte));
  }

  // Appends length, name, data and checksum. The name must have four characters. The length counts
  // the data alone, while the checksum covers name and data, which is why start is taken after the
  // length: for IHDR, the first chunk, it is 8 + 4 = 12, and the checksum runs over 4 + 13 bytes.
  void chunk(const char* name, const std::uint8_t* data, std::size_t size) {
    std::array<std::uint8_t, 4> length{};
    putNumber(length.data(), static_cast<std::uint32_t>(size));
    file_.insert(file_.end(), length.begin(), length.end());
    const std::size_t start = file_.size();
    file_.insert(file_.end(), name, name + 4);
    // IEND comes with a null pointer and no data, so nothing is read through it.
    if (size > 0) file_.insert(file_.end(), data, data + size);
    putNumber(length.data(), static_cast<std::uint32_t>(crc32(0, file_.data() + start, size + 4)));
    file_.insert(file_.end(), length.begin(), length.end());
  }

  Deflate deflate_;
  std::vector<std::uint8_t> file_;
  std::vector<std::uint8_t> raw_;
  std::vector<std::uint8_t> deflated_;
};

// zlib's run-length compression in one stream, kept from picture to picture.
ChunkWriter::Deflate zlibRuns() {
  // Held by a shared_ptr because a std::function must be copyable and a z_stream's state must not
  // be copied bytewise; copies of the function work on the same stream. The zeroed struct selects
  // zlib's own allocators.
  auto stream = std::make_shared<z_stream>();
  // Window bits of 15 give the full 32 KB window and the zlib wrapper that PNG's image data must
  // have.
  deflateInit2(stream.get(), Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_RLE);
  return [stream](const std::vector<std::uint8_t>& data, std::vector<std::uint8_t>& out) -> std::size_t {
    // Starts a new stream but keeps the settings and the memory, so the cost of deflateInit2 is
    // not paid again for each picture.
    deflateReset(stream.get());
    // zlib's input pointer isn't const by default, though deflate doesn't write through it.
    stream->next_in = const_cast<Bytef*>(data.data());
    stream->avail_in = static_cast<uInt>(data.size());
    stream->next_out = out.data();
    stream->avail_out = static_cast<uInt>(out.size());
    // All input and all room are given in one call, so anything but Z_STREAM_END means the output
    // didn't fit, and that returns 0.
    if (deflate(stream.get(), Z_FINISH) != Z_STREAM_END) return 0;
    return out.size() - stream->avail_out;
  };
}

ChunkWriter::Deflate libdeflateAt(int level) {
  // The compressor is kept for all pictures and freed with the last copy of the returned function.
  std::shared_ptr<libdeflate_compressor> compressor(libdeflate_alloc_compressor(level), libdeflate_free_compressor);
  return [compressor](const std::vector<std::uint8_t>& data, std::vector<std::uint8_t>& out) {
    // Writes the zlib wrapper too, as an IDAT needs, and returns 0 if the result doesn't fit in
    // out.
    return libdeflate_zlib_compress(compressor.get(), data.data(), data.size(), out.data(), out.size());
  };
}

// A setting: what it is, and an encoder of one picture that returns its file's size.
struct Setting {
  std::string name;
  std::string description;
  // Makes an encoder rather than being one, so that each measured iteration starts with a fresh
  // one and its setup stays outside the timed span.
  std::function<std::function<std::size_t(const IndexedImage&)>()> makeEncoder;
};

Setting libpngSetting(std::string name, std::string description, LibpngSetting setting) {
  // The setting is captured by value in both functions, as the parameter is gone by the time they
  // run. This encoder keeps nothing between pictures.
  return {std::move(name), std::move(description),
          [setting] { return [setting](const IndexedImage& image) { return encodeWithLibpngAs(image, setting); }; }};
}

Setting ownWriterSetting(std::string name, std::string description,
                         const std::function<ChunkWriter::Deflate()>& deflate) {
  return {std::move(name), std::move(description), [deflate] {
            // Each makeEncoder call gets its own writer and its own compressor. The writer is
            // shared by the copies of one encoder, so its buffers grow to the largest picture and
            // stay.
            auto writer = std::make_shared<ChunkWriter>(deflate());
            return [writer](const IndexedImage& image) { return writer->encode(image); };
          }};
}

// The settings to try, in the order they are registered. The names become part of the benchmarks'
// names, so they should differ within the list.
std::vector<Setting> settings(bool forPages) {
  std::vector<Setting> tried = {
      {"png_writer", "the engine's PngWriter: runs of one index (Z_RLE), repeated rows as Up, palette cut (chosen)",
       [] { return encodeWithPngWriter; }},
      libpngSetting("libpng_level6", "libpng, level 6, palette cut", {}),
      libpngSetting("libpng_level1", "libpng, level 1, palette cut", {1}),
      libpngSetting("libpng_level3", "libpng, level 3, palette cut", {3}),
      libpngSetting("libpng_filtered", "libpng, level 6, Z_FILTERED, palette cut", {6, Z_FILTERED}),
      libpngSetting("libpng_rle", "libpng, Z_RLE, palette cut", {6, Z_RLE}),
      libpngSetting("libpng_sub", "libpng, level 6, Sub filter, palette cut", {6, Z_DEFAULT_STRATEGY, PNG_FILTER_SUB}),
      libpngSetting("libpng_adaptive", "libpng, level 6, adaptive filters, palette cut",
                    {6, Z_DEFAULT_STRATEGY, PNG_ALL_FILTERS}),
      ownWriterSetting("own_zlib_rle", "own writer, zlib Z_RLE, one stream kept from picture to picture", zlibRuns),
      ownWriterSetting("own_libdeflate1", "own writer, libdeflate level 1", [] { return libdeflateAt(1); }),
      ownWriterSetting("own_libdeflate6", "own writer, libdeflate level 6", [] { return libdeflateAt(6); }),
      ownWriterSetting("own_libdeflate10", "own writer, libdeflate level 10", [] { return libdeflateAt(10); }),
  };
  // The settings that cost seconds on the sheet's 37 pages are tried on the pictures alone.
  if (!forPages) {
    tried.push_back(libpngSetting("libpng_level9", "libpng, level 9, palette cut", {9}));
    tried.push_back(libpngSetting("libpng_huffman", "libpng, Huffman codes alone, palette cut", {6, Z_HUFFMAN_ONLY}));
    // Must stay out of the list for pages, whose palettes are shorter than the kPaletteEntries
    // entries this one reads.
    tried.push_back(libpngSetting("libpng_rle_whole_palette", "libpng, Z_RLE, whole palette",
                                  {6, Z_RLE, PNG_FILTER_NONE, Palettes::Whole}));
    tried.push_back(libpngSetting("libpng_paeth", "libpng, level 6, Paeth filter, palette cut",
                                  {6, Z_DEFAULT_STRATEGY, PNG_FILTER_PAETH}));
    tried.push_back(
        ownWriterSetting("own_libdeflate3", "own writer, libdeflate level 3", [] { return libdeflateAt(3); }));
    tried.push_back(
        ownWriterSetting("own_libdeflate12", "own writer, libdeflate level 12", [] { return libdeflateAt(12); }));
  }
  return tried;
}

// The export's pictures as the encoders are given them.
std::vector<IndexedImage> exportImages() {
  const bench::GameSizedArchive& archive = bench::gameSizedArchive();
  std::vector<IndexedImage> images;
  images.reserve(archive.pictures.size());
  for (const bench::IndexedPicture& picture : archive.pictures) {
    // Needs a picture with at least one index. With a highest index of 40 the palette is cut to 41
    // entries; gaps at 45 would make it 46, so that the transparent entry exists too. A -1 for no
    // gaps never wins the max.
    const int highest = *std::max_element(picture.indices.begin(), picture.indices.end());
    // The image points into the archive's pictures and colours, so these must stay where they are
    // as long as the images are used.
    images.push_back({picture.width, picture.height, picture.indices.data(), archive.colours.data(),
                      std::max(highest, picture.transparent) + 1, picture.transparent});
  }
  return images;
}

// A sheet's page in indices into a palette of its colours, in the order met.
struct IndexedPage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;
  std::vector<png_color> palette;
};

// Gives one indexed page for each RGB page, in the same order, which sheetPages relies on to find
// a page's original. An empty result means failure.
std::vector<IndexedPage> indexedPages() {
  std::vector<IndexedPage> pages;
  for (const bench::RgbPage& page : bench::gameSizedSheetPages()) {
    IndexedPage indexed{page.width, page.height, {}, {}};
    std::unordered_map<std::uint32_t, std::uint8_t> entries;
    for (std::size_t at = 0; at < page.pixels.size(); at += 3) {
      // The three bytes packed into one number as the map's key: red 1, green 2, blue 3 give
      // 0x010203.
      const std::uint32_t colour = page.pixels[at] << 16 | page.pixels[at + 1] << 8 | page.pixels[at + 2];
      // A new colour's index is the palette's size before the colour is added, so the first gets 0
      // and the second 1. A known colour keeps the index it has.
      const auto [known, isNew] = entries.try_emplace(colour, static_cast<std::uint8_t>(indexed.palette.size()));
      if (isNew) indexed.palette.push_back({page.pixels[at], page.pixels[at + 1], page.pixels[at + 2]});
      indexed.indices.push_back(known->second);
    }
    // Indices are bytes and would wrap in a page with too many colours. Such a page is found here,
    // after its pixels are done, and one of them discards all pages.
    if (indexed.palette.size() > kPaletteEntries) return {};
    pages.push_back(std::move(indexed));
  }
  return pages;
}

// Encodes the images with a setting, and right after with the reference, each
// timed on this thread.
template <typename Images, typename Reference>
void measureSetting(benchmark::State& state, const Setting& setting, const Images& images, Reference reference) {
  // The seconds add up over the iterations, but the byte counts are reset in each, so the sizes
  // reported are those of one pass over the images.
  double settingSeconds = 0;
  double referenceSeconds = 0;
  std::size_t bytes = 0;
  std::size_t referenceBytes = 0;
  for (auto _ : state) {
    // Made before the clock is read, so allocating a compressor isn't charged to the setting.
    const auto encode = setting.makeEncoder();
    bytes = 0;
    referenceBytes = 0;
    const double start = threadSeconds();
    for (const IndexedImage& image : images) bytes += encode(image);
    const double encoded = threadSeconds();
    // The image must be passed on by reference: the sheet's reference works out which page it is
    // from its address.
    for (const IndexedImage& image : images) referenceBytes += reference(image);
    settingSeconds += encoded - start;
    referenceSeconds += threadSeconds() - encoded;
    // The processor time is reported as the iteration's time, which takes effect because the
    // benchmarks are registered with UseManualTime.
    state.SetIterationTime(encoded - start);
  }
  state.SetLabel(setting.description);
  const double iterations = static_cast<double>(state.iterations());
  state.counters["ms"] = 1000 * settingSeconds / iterations;
  state.counters["reference_ms"] = 1000 * referenceSeconds / iterations;
  // Below 1 the setting is faster than its reference: 300 ms against 400 ms gives 0.75.
  // bytes_to_reference reads the same way for size.
  state.counters["time_to_reference"] = settingSeconds / referenceSeconds;
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["reference_MB"] = static_cast<double>(referenceBytes) / 1e6;
  state.counters["bytes_to_reference"] = static_cast<double>(bytes) / static_cast<double>(referenceBytes);
}

void exportPictures(benchmark::State& state, const Setting& setting) {
  // Built when the first of these benchmarks runs and shared by the later ones, outside any timed
  // span.
  static const std::vector<IndexedImage> images = exportImages();
  // The reference: libpng's defaults with the whole palette, as the export wrote its pictures before.
  measureSetting(state, setting, images, [](const IndexedImage& image) {
    return encodeWithLibpngAs(image, {Z_DEFAULT_COMPRESSION, Z_DEFAULT_STRATEGY, PNG_FILTER_NONE, Palettes::Whole});
  });
}

void sheetPages(benchmark::State& state, const Setting& setting) {
  static const std::vector<IndexedPage> pages = indexedPages();
  // Declared after pages because the images point into the pages' vectors. Both are static, so
  // these pointers hold from one benchmark to the next.
  static const std::vector<IndexedImage> images = [] {
    std::vector<IndexedImage> made;
    made.reserve(pages.size());
    for (const IndexedPage& page : pages)
      made.push_back({page.width, page.height, page.indices.data(), page.palette.data(),
                      static_cast<int>(page.palette.size()), -1});
    return made;
  }();
  // Stops before measureSetting, where no images would mean dividing zero by zero.
  if (pages.empty()) {
    state.SkipWithError("the sheet failed, or a page holds more colours than a palette");
    return;
  }
  // The reference: the pages as the sheet wrote them before, RGB, unfiltered, level 6.
  const std::vector<bench::RgbPage>& rgbPages = bench::gameSizedSheetPages();
  measureSetting(state, setting, images, [&rgbPages, first = images.data()](const IndexedImage& image) {
    // The image's place in the array is the number of its page, since both lists have the same
    // order and length. This holds only for elements of images itself; a copy would give a
    // meaningless number.
    const bench::RgbPage& page = rgbPages[static_cast<std::size_t>(&image - first)];
    return bench::encodeRgbWithLibpng(page.pixels, page.width, page.height, bench::RgbFiltering::None);
  });
}

// Initialising this constant runs the registration before main. RegisterBenchmark keeps its own
// copy of the setting, so the list may go once the loop ends. One iteration is one pass over all
// pictures or pages.
const bool registered = [] {
  for (const Setting& setting : settings(false))
    benchmark::RegisterBenchmark(("BM_ExportPngSettings/" + setting.name).c_str(), exportPictures, setting)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  for (const Setting& setting : settings(true))
    benchmark::RegisterBenchmark(("BM_SheetPngSettings/" + setting.name).c_str(), sheetPages, setting)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
}  // namespace qzgfx
