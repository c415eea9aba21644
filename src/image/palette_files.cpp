/*
 * Turns a palette of 256 colours into the bytes of one of five file formats, and such bytes back
 * into colours. A format is found from a name or a path's extension, and encodePalette and
 * decodePalette then switch on it. The text decoders cut the file into lines, parse a colour from
 * each and collect them in a list; filled then lets the list through only if it holds exactly a
 * palette's worth. A PNG takes its own way, through the swatch code or the picture's palette.
 * Refusals are worded as predicates without a subject ("is not ...", "holds ...").
 */
#include "image/palette_files.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "common/text_case.h"
#include "image/palette_swatch.h"

namespace qzgfx {
namespace {

constexpr std::string_view kGimpHeader = "GIMP Palette";
constexpr std::string_view kJascHeader = "JASC-PAL";
constexpr std::string_view kJascVersion = "0100";
constexpr int kGimpColumns = 16;
// An Adobe colour table: 256 RGB triples, then, where it says more, the
// count of colours and the transparent entry, big-endian.
constexpr std::size_t kActColourBytes = 3 * kPaletteEntries;
// 768 bytes of colours and two 16-bit numbers, 772 in all; decodeAct tells the two layouts apart
// by size alone.
constexpr std::size_t kActLongBytes = kActColourBytes + 4;

void append(std::vector<std::uint8_t>& file, std::string_view text) {
  file.insert(file.end(), text.begin(), text.end());
}

// Begins with its verb so that it can stand alone, as filled uses it, or continue a sentence, as
// in decodePng's "is an indexed PNG whose palette holds 16 colours; ...".
std::string colourCountProblem(std::size_t count) {
  return "holds " + std::to_string(count) + (count == 1 ? " colour" : " colours") + "; the game's palette has " +
         std::to_string(kPaletteEntries);
}

// The file's lines, without their line ends (LF or CRLF).
std::vector<std::string_view> linesOf(std::span<const std::uint8_t> file) {
  // The lines are views into the file's own bytes, so they hold only as long as those do.
  const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // Stops at the end of the text, so a final line end adds no empty line: "a\n" gives one line,
  // "a\n\nb" gives three. Empty lines in between are kept, which keeps the line numbers in
  // messages right.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Only spaces and tabs count as blanks; a text of nothing else becomes an empty view, which
// callers test for.
std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The line as a message quotes it, cut where it is long.
std::string quoted(std::string_view line) {
  constexpr std::size_t kLongest = 40;
  std::string text = "\"";
  text.append(line.substr(0, kLongest));
  text.append(line.size() > kLongest ? "...\"" : "\"");
  return text;
}

// Three whole numbers from 0 to 255 at the start of a line, separated by
// blanks; what follows them (a name) is left to the caller.
std::optional<RgbColour> colourOf(std::string_view line, std::string_view& rest) {
  // rest is set only on success, to what follows the third number with its leading blanks still
  // there: "255 128 0 Orange" gives (255, 128, 0) and " Orange".
  std::array<std::uint8_t, 3> parts{};
  std::string_view left = line;
  for (std::uint8_t& part : parts) {
    // from_chars skips no blanks itself, so they are removed before each number.
    const auto start = left.find_first_not_of(" \t");
    if (start == std::string_view::npos) return std::nullopt;
    left.remove_prefix(start);
    int value = 0;
    const auto [end, error] = std::from_chars(left.data(), left.data() + left.size(), value);
    if (error != std::errc() || value < 0 || value > 255) return std::nullopt;
    const auto used = static_cast<std::size_t>(end - left.data());
    // A number must end at a blank or at the line's end; otherwise "12.5" would pass as 12 and
    // leave ".5" for the next number.
    if (used < left.size() && left[used] != ' ' && left[used] != '\t') return std::nullopt;
    part = static_cast<std::uint8_t>(value);
    left.remove_prefix(used);
  }
  rest = left;
  return RgbColour{parts[0], parts[1], parts[2]};
}

// Takes line numbers counted from 1, so callers pass their index plus one.
std::string colourLineProblem(std::size_t lineNumber, std::string_view line) {
  return "line " + std::to_string(lineNumber) + ", " + quoted(line) +
         ", is not a colour: three whole numbers from 0 to 255 (red, green, blue)";
}

// The last step of the decoders that gather a list: its size must match before the copy, since the
// array has exactly kPaletteEntries places.
std::optional<PaletteColours> filled(const std::vector<RgbColour>& read, std::string& problem) {
  if (read.size() != kPaletteEntries) {
    problem = colourCountProblem(read.size());
    return std::nullopt;
  }
  PaletteColours colours{};
  std::copy(read.begin(), read.end(), colours.begin());
  return colours;
}

std::optional<PaletteColours> decodeGimp(std::span<const std::uint8_t> file, std::string& problem) {
  const std::vector<std::string_view> lines = linesOf(file);
  if (lines.empty() || trimmed(lines.front()) != kGimpHeader) {
    problem = "is not a GIMP palette: its first line is not \"GIMP Palette\"";
    return std::nullopt;
  }
  std::vector<RgbColour> read;
  for (std::size_t at = 1; at < lines.size(); ++at) {
    const std::string_view line = trimmed(lines[at]);
    // Blank lines, comments and the header's fields ("Name: ", "Columns: ").
    if (line.empty() || line.front() == '#') continue;
    const auto colon = line.find(':');
    // A field is a line whose colon comes before any blank, and fields count only until the first
    // colour. "Name: Dusk" has its colon at 4 and its blank at 5, so it is skipped; "Columns:16"
    // has no blank, and npos is greater than any colon. "255 0 0 a:b" has a blank first and goes
    // on to colourOf.
    if (read.empty() && colon != std::string_view::npos && line.find_first_of(" \t") > colon) continue;
    std::string_view name;
    // The name after the numbers is read past and dropped.
    const std::optional<RgbColour> colour = colourOf(line, name);
    if (!colour) {
      problem = colourLineProblem(at + 1, lines[at]);
      return std::nullopt;
    }
    read.push_back(*colour);
  }
  return filled(read, problem);
}

std::optional<PaletteColours> decodeJasc(std::span<const std::uint8_t> file, std::string& problem) {
  const std::vector<std::string_view> lines = linesOf(file);
  // The third line must exist as well, since the count is read from it below.
  if (lines.size() < 3 || trimmed(lines[0]) != kJascHeader || trimmed(lines[1]) != kJascVersion) {
    problem = "is not a JASC palette: it does not begin with the lines \"JASC-PAL\" and \"0100\"";
    return std::nullopt;
  }
  const std::string_view countText = trimmed(lines[2]);
  int count = 0;
  const auto [end, error] = std::from_chars(countText.data(), countText.data() + countText.size(), count);
  // The number must fill the whole line: "256 x" stops short of the end and is refused.
  if (error != std::errc() || end != countText.data() + countText.size() || count < 0) {
    problem = "line 3, " + quoted(lines[2]) + ", is not the number of colours";
    return std::nullopt;
  }
  std::vector<RgbColour> read;
  for (std::size_t at = 3; at < lines.size(); ++at) {
    if (trimmed(lines[at]).empty()) continue;
    std::string_view rest;
    const std::optional<RgbColour> colour = colourOf(lines[at], rest);
    // Stricter than the GIMP reader: nothing but blanks may follow the three numbers.
    if (!colour || !trimmed(rest).empty()) {
      problem = colourLineProblem(at + 1, lines[at]);
      return std::nullopt;
    }
    read.push_back(*colour);
  }
  // Compared with the file's own count first, so that a truncated list is reported as such. A file
  // that says 16 and lists 16 passes here and is refused by filled for its size.
  if (read.size() != static_cast<std::size_t>(count)) {
    problem = "says it holds " + std::to_string(count) + " colours but lists " + std::to_string(read.size());
    return std::nullopt;
  }
  return filled(read, problem);
}

std::optional<PaletteColours> decodeAct(std::span<const std::uint8_t> file, std::string& problem) {
  if (file.size() != kActColourBytes && file.size() != kActLongBytes) {
    problem = "is not an Adobe colour table: it is " + std::to_string(file.size()) + " bytes long, not " +
              std::to_string(kActColourBytes) + " or " + std::to_string(kActLongBytes);
    return std::nullopt;
  }
  std::vector<RgbColour> read;
  for (std::size_t at = 0; at < kActColourBytes; at += 3) read.push_back({file[at], file[at + 1], file[at + 2]});
  if (file.size() == kActLongBytes) {
    // The count of the colours in use; the transparent entry after it says nothing of the colours.
    const std::size_t count = (static_cast<std::size_t>(file[kActColourBytes]) << 8) | file[kActColourBytes + 1];
    // Drops the unused entries at the end; the min keeps a larger count from padding the list with
    // default colours.
    read.resize(std::min(count, read.size()));
    // A count above 256 was cut to 256 by the resize and would get through filled, so it is
    // refused here, with the number the file gives.
    if (count > kActColourBytes / 3) {
      problem = colourCountProblem(count);
      return std::nullopt;
    }
  }
  return filled(read, problem);
}

std::optional<PaletteColours> decodeHex(std::span<const std::uint8_t> file, std::string& problem) {
  const std::vector<std::string_view> lines = linesOf(file);
  std::vector<RgbColour> read;
  for (std::size_t at = 0; at < lines.size(); ++at) {
    std::string_view line = trimmed(lines[at]);
    if (line.empty()) continue;
    // The leading # is optional; messages still quote the line as it stood.
    if (line.front() == '#') line.remove_prefix(1);
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value, 16);
    // The length is checked too, because "fff" is a valid hexadecimal number and would be read as
    // 000fff.
    if (line.size() != 6 || error != std::errc() || end != line.data() + line.size()) {
      problem =
          "line " + std::to_string(at + 1) + ", " + quoted(lines[at]) + ", is not a colour: six hexadecimal digits";
      return std::nullopt;
    }
    // Each cast keeps the low 8 bits: ff8000 gives ff, then 80 from ff80, then 00, which is (255,
    // 128, 0).
    read.push_back({static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                    static_cast<std::uint8_t>(value)});
  }
  return filled(read, problem);
}

std::optional<PaletteColours> decodePng(std::span<const std::uint8_t> file, std::string& problem) {
  const std::optional<PngImage> png = readPng(file, problem);
  if (!png) return std::nullopt;
  // Tested before the palette: an indexed picture of the swatch's size is read by its cells,
  // whatever the order or number of its palette entries.
  if (isSwatchSized(*png)) return swatchColours(*png, problem);
  if (!png->indexed) {
    problem = "is a PNG of colours, not a swatch (" + std::to_string(kSwatchSide) + "x" + std::to_string(kSwatchSide) +
              " pixels) nor an indexed picture, whose palette would be read";
    return std::nullopt;
  }
  std::vector<RgbColour> read(png->palette.begin(), png->palette.end());
  // Checked ahead of filled so that the message says it is the PNG's palette that has the wrong
  // size.
  if (read.size() != kPaletteEntries) {
    problem = "is an indexed PNG whose palette " + colourCountProblem(read.size());
    return std::nullopt;
  }
  return filled(read, problem);
}

}  // namespace

std::optional<PaletteFormat> paletteFormatNamed(std::string_view name) {
  const auto found = std::find(kPaletteFormatNames.begin(), kPaletteFormatNames.end(), name);
  if (found == kPaletteFormatNames.end()) return std::nullopt;
  // A name's place in the array is its format's value, so the array and the enumeration must keep
  // the same order.
  return static_cast<PaletteFormat>(found - kPaletteFormatNames.begin());
}

std::optional<PaletteFormat> paletteFormatOf(const std::filesystem::path& path) {
  const std::string extension = asciiLowerCased(path.extension().string());
  if (extension == ".pal") return PaletteFormat::Jasc;
  // Covers a path without an extension and one that ends in a bare dot; substr(1) on an empty text
  // would throw.
  if (extension.size() < 2) return std::nullopt;
  // A JASC palette is named .pal, never .jasc.
  const std::optional<PaletteFormat> format = paletteFormatNamed(std::string_view(extension).substr(1));
  return format == PaletteFormat::Jasc ? std::nullopt : format;
}

std::vector<std::uint8_t> encodePalette(PaletteFormat format, const PaletteColours& colours,
                                        const PaletteFileDetails& details) {
  std::vector<std::uint8_t> file;
  // Holds one formatted colour line, at most 22 characters in the .gpl case; the palette's name
  // never passes through it.
  char line[64];
  switch (format) {
    case PaletteFormat::Gpl:
      append(file, std::string(kGimpHeader) + "\nName: " + details.name + "\nColumns: " + std::to_string(kGimpColumns) +
                       "\n");
      for (int entry = 0; entry < kPaletteEntries; ++entry) {
        const RgbColour& colour = colours[entry];
        // The tab ends the blue number for colourOf, and "Index 7" is the entry's name, which
        // decodeGimp ignores.
        std::snprintf(line, sizeof line, "%3d %3d %3d\tIndex %d\n", colour.red, colour.green, colour.blue, entry);
        append(file, line);
      }
      break;
    case PaletteFormat::Jasc:
      append(file, std::string(kJascHeader) + "\r\n" + std::string(kJascVersion) + "\r\n" +
                       std::to_string(kPaletteEntries) + "\r\n");
      for (const RgbColour& colour : colours) {
        std::snprintf(line, sizeof line, "%d %d %d\r\n", colour.red, colour.green, colour.blue);
        append(file, line);
      }
      break;
    case PaletteFormat::Act:
      for (const RgbColour& colour : colours) file.insert(file.end(), {colour.red, colour.green, colour.blue});
      // Without a transparent entry the file ends after its 768 bytes of colours. With entry 255
      // it goes on with 01 00 00 FF: the count 256, then the index.
      if (details.transparentIndex) {
        const auto transparent = static_cast<std::uint16_t>(*details.transparentIndex);
        file.insert(file.end(),
                    {static_cast<std::uint8_t>(kPaletteEntries >> 8), static_cast<std::uint8_t>(kPaletteEntries & 0xFF),
                     static_cast<std::uint8_t>(transparent >> 8), static_cast<std::uint8_t>(transparent & 0xFF)});
      }
      break;
    case PaletteFormat::Hex:
      for (const RgbColour& colour : colours) {
        // Padded with zeros to two digits a part, since decodeHex accepts exactly six.
        std::snprintf(line, sizeof line, "%02x%02x%02x\n", colour.red, colour.green, colour.blue);
        append(file, line);
      }
      break;
    case PaletteFormat::Png:
      file = swatchPng(colours);
      break;
  }
  return file;
}

std::optional<PaletteColours> decodePalette(PaletteFormat format, std::span<const std::uint8_t> file,
                                            std::string& problem) {
  switch (format) {
    case PaletteFormat::Gpl:
      return decodeGimp(file, problem);
    case PaletteFormat::Jasc:
      return decodeJasc(file, problem);
    case PaletteFormat::Act:
      return decodeAct(file, problem);
    case PaletteFormat::Hex:
      return decodeHex(file, problem);
    case PaletteFormat::Png:
      return decodePng(file, problem);
  }
  return std::nullopt;
}

}  // namespace qzgfx
