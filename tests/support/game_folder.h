#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_writer.h"
#include "platform/headless/headless_platform.h"

namespace qzgfx::fixtures {

// A name in the system's temporary folder that nothing has yet, beginning
// with the prefix given.
std::filesystem::path temporaryName(std::string_view prefix);

// Whether the file system below the folder keeps names that differ only in
// letter case apart, as Linux's do and Windows' do not.
bool keepsCaseApart(const std::filesystem::path& folder);

// A game folder of our own making in a fresh temporary directory, removed
// again when the test ends.
class GameFolder {
 public:
  GameFolder();
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;
  ~GameFolder();

  const std::filesystem::path& path() const { return path_; }

  void writePalette(const Palette& palette);
  // Writes STATIC/<fileName>; returns where the writer put the entries and frames.
  ArchiveLayout writeArchive(std::string_view fileName, const std::vector<EncodedEntry>& entries);
  void writeFile(const std::filesystem::path& relative, const std::vector<std::uint8_t>& bytes);
  std::vector<std::uint8_t> readFile(const std::filesystem::path& relative) const;

 private:
  std::filesystem::path path_;
};

// Runs code with the current folder set to a given one, as the viewer is
// started from the game's folder.
class InFolder {
 public:
  explicit InFolder(const std::filesystem::path& folder);
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;
  ~InFolder();

 private:
  std::filesystem::path previous_;
};

// A palette whose entries are easy to tell apart.
Palette testPalette();

KeyScript pressing(std::initializer_list<KeyPress> keys);
// The characters of text, typed one after another.
KeyScript typing(std::string_view text);
// The parts one after another.
KeyScript joined(std::initializer_list<KeyScript> parts);
// Polls that find no key.
KeyScript idling(std::int64_t polls);

// One whole run of the viewer in a game folder, as a user would start it.
struct ViewerRun {
  int exitStatus = 0;
  std::unique_ptr<HeadlessPlatform> platform;

  // The screen when the keys ran out (or at the end, if the viewer ended).
  const Display& screen() const { return platform->finalScreen(); }
  std::string text(int row) const;
  // The text of columns column..column + length - 1 of a row of the graphics screen.
  std::string textAt(int row, int column, int length) const;
  // The rows of a text screen with their trailing blanks removed.
  std::string trimmedText(int row) const;
  std::uint8_t pixel(int x, int y) const { return screen().pixel(x, y); }
};

ViewerRun runViewerIn(const GameFolder& folder, KeyScript script = {});

// Shapes for fixtures.
// A frame of width x height in one colour, Normal or RLE.
EncodedFrame solidFrame(int width, int height, int colour, Compression compression = Compression::Normal,
                        std::int16_t xOffset = 0, std::int16_t yOffset = 0);
// A shape of frameCount solid frames; frame f is (f + 1) x 1 pixels in colour firstColour + f.
EncodedShape countingShape(int frameCount, int firstColour);
// A small shape of every kind of frame: RLE and Normal pictures with gaps
// and offsets, and a row with a repeat of length 0.
EncodedShape everyKindOfFrame();
// A one-row frame made of the given raw row bytes.
EncodedFrame rowFrame(Compression compression, int width, std::vector<std::uint8_t> row);

}  // namespace qzgfx::fixtures
