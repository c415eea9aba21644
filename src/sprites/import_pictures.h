#pragma once

#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "archive/archive_writer.h"
#include "platform/file_identity.h"
#include "platform/input_file.h"
#include "platform/palette.h"
#include "sprites/frame_capture.h"
#include "sprites/nearest_colours.h"

namespace qzgfx::sprites {

// A picture that an import read, as a frame takes it: its pixels (column 0
// at the frame's column 0), and what the reading chose for colours that the
// palette holds at several entries.
struct ImportedPicture {
  FramePicture picture;
  std::vector<std::string> choices;
  FileIdentity file;
};

// The pictures that a manifest names, read from the manifest's folder, held
// open: only inside it unless they may lie anywhere. Each file is decoded
// once however many frames name it (while the pictures decoded since are not
// too many to keep), and read no further than a PNG of a frame's picture
// can need. A colour the palette lacks takes its entry from nearest where
// one is given.
class ImportPictures {
 public:
  ImportPictures(const std::filesystem::path& folder, InputFolder::Reach reach, const Palette& palette,
                 NearestColours* nearest);

  // The picture a file names, and whether it was read now rather than for
  // a frame before; nothing, with the reason in problem, where it cannot be
  // read. A file that is not there, or is not one that can be read, is said
  // the same way whatever the reason, so that a manifest tells nobody which
  // files a folder holds.
  std::shared_ptr<const ImportedPicture> read(const std::string& file, std::string& problem, bool& readNow);
  // The bytes of another file that the manifest names (an Aseprite file),
  // found as a picture is and refused in the same words, where it is no
  // larger than kLargestPngFileBytes.
  std::optional<std::vector<std::uint8_t>> readFile(const std::string& file, const std::string& kind,
                                                    std::string& problem);

 private:
  // Twice the largest picture, or many small ones.
  static constexpr std::int64_t kMostPixelsKept = std::int64_t{2} << 24;

  struct IdentityHash {
    std::size_t operator()(const FileIdentity& file) const { return file.device * 1000003u ^ file.number; }
  };
  using Kept = std::list<std::shared_ptr<const ImportedPicture>>;

  std::shared_ptr<const ImportedPicture> decode(InputFile& file, std::string& problem) const;
  void keep(const std::shared_ptr<const ImportedPicture>& picture);

  std::filesystem::path path_;
  InputFolder folder_;
  bool opened_ = false;
  InputFolder::Reach reach_;
  const Palette& palette_;
  NearestColours* nearest_;
  // The pictures kept, the one used last first.
  Kept kept_;
  std::unordered_map<FileIdentity, Kept::iterator, IdentityHash> byFile_;
  std::int64_t pixelsKept_ = 0;
};

}  // namespace qzgfx::sprites
