/*
 * Encodes pictures as PNG into memory and decodes PNGs from memory or an open file, both through
 * libpng. A writer takes its settings and extra chunks first; the first row, or finish, sends the
 * header chunks, and after that a setting call spoils the file. Both readers check the signature,
 * then share one decoder that differs only in the callback supplying its bytes. An error inside
 * libpng comes back by long jump: the writer then yields an empty file, the reader no picture and
 * a reason.
 */
#include "image/png_files.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

namespace qzgfx {
namespace {

// libpng reports failures by a long jump back to the call that failed; the
// message is kept in a plain buffer, since nothing with a destructor may be
// made on the way.
struct PngFailure {
  char message[256] = {};
};

// Must not return, as libpng goes on as if its error handler never does. The writer registers no
// PngFailure, so for it the pointer is null and the message is dropped.
[[noreturn]] void keepFailure(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  // At most 255 characters are copied into the zero-filled buffer, so the last byte stays zero and
  // ends the text.
  if (failure != nullptr) std::strncpy(failure->message, message, sizeof failure->message - 1);
  png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// The io pointer is the address of the writer's file_, so a PngWriter must stay where it was
// built.
void appendToFile(png_structp png, png_bytep data, png_size_t length) {
  auto* file = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  file->insert(file->end(), data, data + length);
}

struct MemoryReader {
  std::span<const std::uint8_t> file;
  std::size_t offset = 0;
};

void readFromMemory(png_structp png, png_bytep data, png_size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  // offset never passes the size, so the subtraction cannot wrap: with 100 bytes and offset 90, a
  // request for 20 fails against the 10 left. png_error does not return, so the copy is not
  // reached.
  if (length > reader->file.size() - reader->offset) png_error(png, "the file ends too early");
  std::memcpy(data, reader->file.data() + reader->offset, length);
  reader->offset += length;
}

void readFromFile(png_structp png, png_bytep data, png_size_t length) {
  auto* file = static_cast<InputFile*>(png_get_io_ptr(png));
  if (file->read({data, length}) != length) png_error(png, "the file ends too early");
}

// A file's signature and chunks but for the pixels: its header, the whole
// palette and its transparency, and the end.
constexpr std::size_t kPngOverheadBytes = 8 + 25 + 12 + 3 * kPaletteEntries + 12 + kPaletteEntries + 12 + 12;
// A large picture, such as a sheet's page, grows from there as it needs.
constexpr std::size_t kMostBytesReserved = std::size_t{1} << 18;

int colourType(PngPixels pixels) {
  switch (pixels) {
    case PngPixels::Indexed:
      return PNG_COLOR_TYPE_PALETTE;
    case PngPixels::Rgba:
      return PNG_COLOR_TYPE_RGB_ALPHA;
    case PngPixels::Rgb:
      break;
  }
  return PNG_COLOR_TYPE_RGB;
}

}  // namespace

PngWriter::PngWriter(int width, int height, PngPixels pixels, const std::array<RgbColour, kPaletteEntries>* palette,
                     std::optional<int> transparentIndex, int paletteEntries) {
  png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, keepFailure, ignoreWarning);
  info_ = png_ != nullptr ? png_create_info_struct(png_) : nullptr;
  // info_ is tested first because png_jmpbuf needs a live png_. An error further down in the
  // constructor lands here again with a nonzero result.
  if (info_ == nullptr || setjmp(png_jmpbuf(png_))) {
    failed_ = true;
    return;
  }
  // Room for what such pictures come to, so that the file is seldom moved as it grows.
  file_.reserve(std::min(kPngOverheadBytes + static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0) / 2,
                         kMostBytesReserved));
  png_set_write_fn(png_, &file_, appendToFile, nullptr);
  // A negative side turns into a number above 2^31 - 1, which libpng refuses, as it does zero; the
  // jump then sets failed_.
  png_set_IHDR(png_, info_, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colourType(pixels),
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (pixels == PngPixels::Indexed) {
    // Z_RLE looks only for repeats of the byte just before, which is why the choice of filter for
    // each row matters so much.
    png_set_compression_strategy(png_, Z_RLE);
    // Both filters from the start, as libpng keeps the row above only for a filter that needs it.
    png_set_filter(png_, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE | PNG_FILTER_UP);
    // An engaged but empty vector means that filters are chosen row by row and no row has come
    // yet.
    previousRow_.emplace();
  }
  if (pixels == PngPixels::Indexed && palette != nullptr) {
    std::array<png_color, kPaletteEntries> colours{};
    std::transform(palette->begin(), palette->end(), colours.begin(), [](const RgbColour& colour) {
      return png_color{colour.red, colour.green, colour.blue};
    });
    // The palette must reach the transparent entry and have at least one colour: 16 entries with
    // index 20 transparent give 21, and 0 entries with none transparent give 1.
    const int entries = std::clamp(std::max(paletteEntries, transparentIndex.value_or(0) + 1), 1, kPaletteEntries);
    png_set_PLTE(png_, info_, colours.data(), entries);
    if (transparentIndex) {
      // Entries past the tRNS chunk's end are opaque, so it ends at the transparent one.
      std::array<png_byte, kPaletteEntries> alpha{};
      alpha.fill(255);
      // For index 20 the chunk holds twenty bytes of 255 and then this 0. The index must lie
      // inside the palette.
      alpha[*transparentIndex] = 0;
      png_set_tRNS(png_, info_, alpha.data(), *transparentIndex + 1, nullptr);
    }
  }
}

// A call after the header has gone out marks the whole file as failed, so finish returns nothing
// rather than a file lacking the chunk.
void PngWriter::addChunk(const PngChunk& chunk) {
  if (failed_ || infoWritten_) {
    failed_ = true;
    return;
  }
  if (setjmp(png_jmpbuf(png_))) {
    failed_ = true;
    return;
  }
  png_unknown_chunk unknown{};
  std::memcpy(unknown.name, chunk.name.data(), chunk.name.size());
  // libpng copies the bytes and does not write to them, so the caller may drop the chunk after
  // this call.
  unknown.data = const_cast<png_byte*>(chunk.data.data());
  unknown.size = chunk.data.size();
  // Puts the chunk straight after IHDR, ahead of the palette and the pixels.
  unknown.location = PNG_HAVE_IHDR;
  // libpng writes a chunk that is not safe to copy only when told to keep it.
  png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_ALWAYS, unknown.name, 1);
  png_set_unknown_chunks(png_, info_, &unknown, 1);
}

void PngWriter::useFlatFiltering() {
  if (failed_ || infoWritten_) {
    failed_ = true;
    return;
  }
  png_set_filter(png_, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
}

void PngWriter::useUpWhereFewerRuns() {
  if (failed_ || infoWritten_) {
    failed_ = true;
    return;
  }
  // Read only by upIsBetter, so it has no effect on Rgba or Rgb pictures, which keep no previous
  // row.
  upWhereFewerRuns_ = true;
}

// Sends everything before the pixels, once; later calls just report success. infoWritten_ is set
// only after libpng returns, so a failed attempt never counts as written.
bool PngWriter::writeInfo() {
  if (failed_) return false;
  if (infoWritten_) return true;
  if (setjmp(png_jmpbuf(png_))) {
    failed_ = true;
    return false;
  }
  png_write_info(png_, info_);
  infoWritten_ = true;
  return true;
}

PngWriter::~PngWriter() { png_destroy_write_struct(&png_, &info_); }

void PngWriter::writeRow(std::span<const std::uint8_t> row) {
  if (!writeInfo()) return;
  // writeInfo aimed the jump buffer at its own frame, which is gone by now, so it has to be set
  // again before any libpng call here.
  if (setjmp(png_jmpbuf(png_))) {
    failed_ = true;
    return;
  }
  if (previousRow_) {
    // The first row is left to libpng, which finds none better than no filter there.
    if (!previousRow_->empty()) {
      // The filter set here holds for the row written next, so the choice has to come before
      // png_write_row.
      png_set_filter(png_, PNG_FILTER_TYPE_BASE, upIsBetter(row) ? PNG_FILTER_UP : PNG_FILTER_NONE);
    }
    // Only after the comparison, since this replaces the row above. libpng gets no length with the
    // pointer below, so row must hold the full width.
    previousRow_->assign(row.begin(), row.end());
  }
  png_write_row(png_, row.data());
}

// Runs of one index are what the compression finds; a row's difference
// from the one above (Up) is all zeros where it repeats that row.
bool PngWriter::upIsBetter(std::span<const std::uint8_t> row) const {
  const std::vector<std::uint8_t>& above = *previousRow_;
  // Without the wider test, Up is taken only for an exact repeat.
  if (!upWhereFewerRuns_) return std::equal(row.begin(), row.end(), above.begin(), above.end());
  std::size_t rowRuns = 0;
  std::size_t upRuns = 0;
  // Counts the places where the byte changes, one less than the runs. With 1 2 1 2 above, the row
  // 1 2 1 3 has 3 changes, but its difference 0 0 0 1 has 1, so Up wins; a tie goes to no filter.
  for (std::size_t at = 1; at < row.size(); ++at) {
    rowRuns += row[at] != row[at - 1] ? 1 : 0;
    // Wraps to a byte as PNG's Up filter does: 3 below 5 gives 254.
    const auto up = static_cast<std::uint8_t>(row[at] - above[at]);
    upRuns += up != static_cast<std::uint8_t>(row[at - 1] - above[at - 1]) ? 1 : 0;
  }
  return upRuns < rowRuns;
}

std::vector<std::uint8_t> PngWriter::finish() {
  if (!writeInfo()) return {};
  if (setjmp(png_jmpbuf(png_))) return {};
  png_write_end(png_, nullptr);
  // The bytes leave the writer here, so finish has to be the last call on it.
  return std::move(file_);
}

namespace {

constexpr std::size_t kSignatureBytes = 8;

bool isPngSignature(std::span<const std::uint8_t> start) {
  return start.size() >= kSignatureBytes && png_sig_cmp(start.data(), 0, kSignatureBytes) == 0;
}

// The picture that reading from io gives, the signature on.
std::optional<PngImage> readPngFrom(void* io, png_rw_ptr readBytes, std::string& problem,
                                    std::optional<PngChunkName> keptChunk) {
  // Whatever has a destructor is made before setjmp, so that a long jump skips none of them.
  PngFailure failure;
  PngImage image;
  std::vector<png_bytep> rowPointers;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, keepFailure, ignoreWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_read_struct(&png, &info, nullptr);
    problem = "out of memory";
    return std::nullopt;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    problem = failure.message;
    return std::nullopt;
  }
  png_set_read_fn(png, io, readBytes);
  png_set_user_limits(png, kLargestPngSide, kLargestPngSide);
  // libpng takes names of five bytes: the four letters and a closing zero.
  std::array<png_byte, 5> keptName{};
  if (keptChunk) {
    std::copy(keptChunk->begin(), keptChunk->end(), keptName.begin());
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, keptName.data(), 1);
    png_set_chunk_malloc_max(png, static_cast<png_alloc_size_t>(kLargestKeptChunk));
  }
  // Reads up to the first pixel data, so a kept chunk that stands after the pixels is not found
  // below.
  png_read_info(png, info);
  png_unknown_chunkp unknowns = nullptr;
  const int unknownCount = keptChunk ? png_get_unknown_chunks(png, info, &unknowns) : 0;
  for (int at = 0; at < unknownCount; ++at) {
    // If the name occurs more than once, the last one wins.
    if (std::equal(keptChunk->begin(), keptChunk->end(), unknowns[at].name))
      image.keptChunk.emplace(unknowns[at].data, unknowns[at].data + unknowns[at].size);
  }
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  // Both sides may be allowed and the area still too large: 5000 by 4000 is 20,000,000, above
  // 16,777,216. This has to precede the allocation of the pixels.
  if (static_cast<std::int64_t>(image.width) * image.height > kLargestPngPixels)
    png_error(png, "the picture has more pixels than any frame can hold");
  image.indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
  if (image.indexed) {
    png_colorp colours = nullptr;
    int colourCount = 0;
    png_get_PLTE(png, info, &colours, &colourCount);
    for (int entry = 0; entry < colourCount; ++entry)
      image.palette.push_back({colours[entry].red, colours[entry].green, colours[entry].blue});
    // A tRNS chunk may be shorter than the palette: 3 alphas for 16 colours leave the other 13
    // opaque.
    image.paletteAlpha.assign(image.palette.size(), 255);
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    if (png_get_tRNS(png, info, &alpha, &alphaCount, nullptr) != 0) {
      std::copy_n(alpha, std::min<std::size_t>(alphaCount, image.paletteAlpha.size()), image.paletteAlpha.begin());
    }
    // Spreads indices of 1, 2 or 4 bits to a byte each.
    png_set_packing(png);
  } else {
    // Together these turn grey, 16-bit and tRNS pictures into four bytes a pixel; the added alpha
    // of 255 goes only where there is none.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(png);
  // Must follow the conversions, so that the row size counts their result: a 16-bit grey row of
  // 100 pixels takes 400 bytes, not 200.
  png_read_update_info(png, info);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  image.pixels.resize(rowBytes * static_cast<std::size_t>(image.height));
  rowPointers.reserve(static_cast<std::size_t>(image.height));
  // The pointers lead into pixels, which must not be resized until the rows are read.
  for (int y = 0; y < image.height; ++y) rowPointers.push_back(image.pixels.data() + rowBytes * y);
  png_read_image(png, rowPointers.data());
  // An error in the chunks after the pixels still discards the whole picture.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

}  // namespace

std::optional<PngImage> readPng(std::span<const std::uint8_t> file, std::string& problem,
                                std::optional<PngChunkName> keptChunk) {
  if (!isPngSignature(file)) {
    problem = "not a PNG file";
    return std::nullopt;
  }
  MemoryReader reader{file};
  return readPngFrom(&reader, readFromMemory, problem, keptChunk);
}

bool looksLikePng(InputFile& file) {
  if (file.length() > kLargestPngFileBytes) return false;
  std::array<std::uint8_t, kSignatureBytes> signature{};
  // File positions count from 1. The second seek goes back so that libpng can read the signature
  // itself.
  file.seek(1);
  const bool png = file.read(signature) == signature.size() && isPngSignature(signature);
  file.seek(1);
  return png;
}

std::optional<PngImage> readPng(InputFile& file, std::string& problem, std::optional<PngChunkName> keptChunk) {
  if (!looksLikePng(file)) {
    // looksLikePng gives no reason, so the length is tested again to choose the message.
    problem = file.length() > kLargestPngFileBytes ? "the file is larger than a PNG of any frame's picture can be"
                                                   : "not a PNG file";
    return std::nullopt;
  }
  return readPngFrom(&file, readFromFile, problem, keptChunk);
}

}  // namespace qzgfx
