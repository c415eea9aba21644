/*
 * Writes the game palette out in an editor's format, and puts an edited palette back into the
 * game's own. Both ways start from the palette in the game folder and gather the whole result in
 * memory, so a failure to read or decode ends the call before the output is touched. Going back,
 * the game's file serves as the template and only its colour components are replaced.
 */
#include "sprites/palette_export.h"

#include <cstdio>
#include <string>
#include <system_error>

#include "archive/palette_file.h"
#include "common/command_line.h"
#include "common/game_files.h"
#include "common/utf8_paths.h"
#include "platform/input_file.h"
#include "platform/output_file.h"
#include "sprites/game_sources.h"

namespace qzgfx::sprites {
namespace {

// The name a .gpl gives the game palette.
constexpr const char* kPaletteName = "QZPAL";

std::string colourName(const RgbColour& colour) {
  // Eight bytes hold the hash sign, six hexadecimal digits and the closing null.
  char name[8];
  std::snprintf(name, sizeof name, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
  return name;
}

std::string formatName(PaletteFormat format) { return std::string(kPaletteFormatNames[static_cast<int>(format)]); }

}  // namespace

int writePalette(const PaletteRequest& request, Progress& progress, std::ostream& errors) {
  const std::optional<Palette> palette = findPalette(request.gameFolder, errors);
  if (!palette) return 1;
  const std::vector<std::uint8_t> file =
      encodePalette(request.format, widenedPalette(*palette), {kPaletteName, request.transparentIndex});
  const std::string shown = outputName(utf8Name(request.output));
  // An empty encoding counts as a failure and gets the same message as a failed write.
  if (file.empty() || !writeWholeFile(request.output, file, StreamTarget::Written)) {
    errors << "qzgfx-sprites: cannot write " << shown << '\n';
    return 1;
  }
  progress.report("the game palette written to " + shown + " (" + formatName(request.format) + ")");
  return 0;
}

int writePaletteInto(const PaletteIntoRequest& request, Progress& progress, std::ostream& errors) {
  const auto gamePalette = findGameFile(kPaletteGameName, request.gameFolder);
  const auto gameFile = gamePalette ? readWholeFile(*gamePalette) : std::nullopt;
  // The size is checked here because the copy further down takes kPaletteFileBytes bytes from the
  // start without looking again.
  if (!gameFile || gameFile->size() < static_cast<std::size_t>(kPaletteFileBytes)) {
    // Says why as every command does that reads the palette.
    if (!findPalette(request.gameFolder, errors)) return 1;
    // Reached where findPalette succeeds although the read above did not give enough bytes, so
    // that a failure is never without a message.
    errors << "qzgfx-sprites: " << kPaletteGameName << " cannot be read\n";
    return 1;
  }
  const std::string edited = utf8Name(request.edited);
  const auto bytes = readWholeFile(request.edited);
  if (!bytes) {
    std::error_code error;
    errors << "qzgfx-sprites: cannot read " << edited
           << (std::filesystem::is_directory(request.edited, error) ? ": it is a folder" : "") << '\n';
    return 1;
  }
  std::string problem;
  const std::optional<PaletteColours> colours = decodePalette(request.format, *bytes, problem);
  if (!colours) {
    errors << "qzgfx-sprites: " << edited << " " << problem << '\n';
    return 1;
  }
  const std::string output = outputName(utf8Name(request.paletteFile));
  std::error_code error;
  // Only a regular file at the name is refused. A status that cannot be read gives another type
  // and goes on to the write, which then reports its own failure.
  if (!request.force && request.paletteFile != kStandardOutputName &&
      std::filesystem::status(request.paletteFile, error).type() == std::filesystem::file_type::regular) {
    errors << "qzgfx-sprites: " << output << " is there already; give --force to replace it\n";
    return 1;
  }
  // Starting from the game's bytes keeps whatever stands before the components. Bytes past
  // kPaletteFileBytes are not carried over.
  std::vector<std::uint8_t> file(gameFile->begin(), gameFile->begin() + kPaletteFileBytes);
  int rounded = 0;
  for (int entry = 0; entry < kPaletteEntries; ++entry) {
    const RgbColour& colour = (*colours)[entry];
    // Each entry takes three bytes in the order red, green, blue, so entry 2 starts 6 bytes after
    // kPaletteDataOffset.
    std::uint8_t* components = file.data() + kPaletteDataOffset + 3 * entry;
    components[0] = narrowComponent(colour.red);
    components[1] = narrowComponent(colour.green);
    components[2] = narrowComponent(colour.blue);
    // Widening the stored components again shows whether the colour survived: an equal colour was
    // kept exactly, and any other is counted and named. These warnings come before the write, so
    // they can appear in a run that then fails.
    const RgbColour shown{widenComponent(components[0]), widenComponent(components[1]), widenComponent(components[2])};
    if (shown == colour) continue;
    ++rounded;
    errors << "qzgfx-sprites: warning: " << edited << ": index " << entry << ", " << colourName(colour)
           << ", is no colour of the game's 6-bit palette; it becomes " << colourName(shown) << ", the nearest\n";
  }
  if (!writeWholeFile(request.paletteFile, file, StreamTarget::Written)) {
    errors << "qzgfx-sprites: cannot write " << output << '\n';
    return 1;
  }
  progress.report("the palette of " + edited + " written to " + output +
                  (rounded == 0
                       ? std::string()
                       : " (" + std::to_string(rounded) + (rounded == 1 ? " colour" : " colours") + " rounded)"));
  return 0;
}

}  // namespace qzgfx::sprites
