/*
 * Turns the file names a manifest gives into decoded frame pictures or plain bytes, all through
 * one input folder that the constructor opens. A picture's name is checked against the reach, its
 * file opened, and the file's identity looked up among the pictures kept; where none is found, the
 * file is decoded and kept. The list of kept pictures, the map into it and the count of their
 * pixels describe one set and must change together.
 */
#include "sprites/import_pictures.h"

#include "common/utf8_paths.h"
#include "image/png_files.h"
#include "sprites/frame_png.h"

namespace qzgfx::sprites {
namespace {

std::string cannotUse(const std::filesystem::path& path, const std::string& kind = "a PNG picture",
                      const std::string& format = "a PNG") {
  return "cannot read " + utf8Name(path) + " as " + kind +
         ": it is not there, not a file that may be read, larger than a frame's picture can be, or not " + format;
}

constexpr const char* kOutside = "lies outside the manifest's folder; give --pictures-anywhere to read it";

}  // namespace

ImportPictures::ImportPictures(const std::filesystem::path& folder, InputFolder::Reach reach, const Palette& palette,
                               NearestColours* nearest)
    : path_(folder), reach_(reach), palette_(palette), nearest_(nearest) {
  opened_ = folder_.open(folder);
}

std::shared_ptr<const ImportedPicture> ImportPictures::read(const std::string& file, std::string& problem,
                                                            bool& readNow) {
  readNow = false;
  const std::filesystem::path named = pathFromUtf8(file);
  const std::filesystem::path path = path_ / named;
  if (reach_ == InputFolder::Reach::Inside && !InputFolder::staysInside(named)) {
    problem = std::string("the picture ") + kOutside;
    return nullptr;
  }
  InputFile opened;
  if (!opened_ || !folder_.openFile(opened, named, reach_) || !looksLikePng(opened)) {
    problem = cannotUse(path);
    return nullptr;
  }
  // The lookup goes by the opened file's identity, so two names that lead to one file share a
  // picture. Moving the node with splice leaves the iterator in the map valid, and keeps the list
  // in order of last use.
  if (const auto found = byFile_.find(opened.identity()); found != byFile_.end()) {
    kept_.splice(kept_.begin(), kept_, found->second);
    return *found->second;
  }
  auto picture = decode(opened, problem);
  if (!picture) return nullptr;
  // This is set for a picture too large to keep as well, so such a file counts as read now each
  // time it is named.
  readNow = true;
  keep(picture);
  return picture;
}

std::optional<std::vector<std::uint8_t>> ImportPictures::readFile(const std::string& file, const std::string& kind,
                                                                  std::string& problem) {
  const std::filesystem::path named = pathFromUtf8(file);
  if (reach_ == InputFolder::Reach::Inside && !InputFolder::staysInside(named)) {
    problem = "the file " + std::string(kOutside);
    return std::nullopt;
  }
  InputFile opened;
  std::vector<std::uint8_t> bytes;
  // The length is checked before the buffer is sized, which bounds the memory taken. A file that
  // gives fewer bytes than its length falls through to the refusal below.
  if (opened_ && folder_.openFile(opened, named, reach_) && opened.length() <= kLargestPngFileBytes) {
    bytes.resize(static_cast<std::size_t>(opened.length()));
    if (opened.read(bytes) == bytes.size()) return bytes;
  }
  problem = cannotUse(path_ / named, kind, kind);
  return std::nullopt;
}

std::shared_ptr<const ImportedPicture> ImportPictures::decode(InputFile& file, std::string& problem) const {
  const std::optional<PngImage> png = readPng(file, problem, kIndexChunk);
  if (!png) return nullptr;
  auto picture = std::make_shared<ImportedPicture>();
  std::optional<FrameImage> image = framePicture(*png, palette_, problem, picture->choices, nearest_);
  if (!image) return nullptr;
  picture->picture.image = std::move(*image);
  picture->file = file.identity();
  return picture;
}

void ImportPictures::keep(const std::shared_ptr<const ImportedPicture>& picture) {
  const std::int64_t pixels = std::int64_t{picture->picture.image.width} * picture->picture.image.height;
  // Pictures go from the back until the new one fits. With 30,000,000 pixels kept and 5,000,000 to
  // come, they go until at most 28,554,432 are left. A frame that still holds a dropped picture
  // keeps it alive through its shared pointer.
  while (!kept_.empty() && pixelsKept_ + pixels > kMostPixelsKept) {
    const auto& oldest = kept_.back();
    pixelsKept_ -= std::int64_t{oldest->picture.image.width} * oldest->picture.image.height;
    // The map entry goes before the list node, since oldest refers to the pointer inside that
    // node.
    byFile_.erase(oldest->file);
    kept_.pop_back();
  }
  // A picture over the limit by itself has emptied the list by now and is not kept; read still
  // returns it.
  if (pixels > kMostPixelsKept) return;
  kept_.push_front(picture);
  byFile_[picture->file] = kept_.begin();
  pixelsKept_ += pixels;
}

}  // namespace qzgfx::sprites
