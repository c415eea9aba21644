#include "sprite_export.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <system_error>

#include "archive/archive_reader.h"
#include "archive/game_archives.h"
#include "frame_capture.h"
#include "frame_png.h"
#include "game_sources.h"
#include "platform/binary_file.h"
#include "sprite_manifest.h"

namespace qzgfx {
namespace {

struct SourceArchive {
  std::string name;
  ArchiveReader reader;
};

// The files and folders an export makes, so that a failure can take them away again.
class ExportOutput {
 public:
  explicit ExportOutput(std::ostream& errors) : errors_(errors) {}
  ExportOutput(const ExportOutput&) = delete;
  ExportOutput& operator=(const ExportOutput&) = delete;

  bool makeFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::vector<std::filesystem::path> missing;
    for (std::filesystem::path at = folder; !at.empty() && !std::filesystem::exists(at, error); at = at.parent_path()) {
      missing.push_back(at);
      if (at == at.parent_path()) break;
    }
    std::filesystem::create_directories(folder, error);
    made_.insert(made_.end(), missing.rbegin(), missing.rend());
    if (!error && std::filesystem::is_directory(folder, error)) return true;
    errors_ << "qzgfx-sprites: cannot make the folder " << folder.string()
            << (error ? ": " + error.message() : std::string()) << '\n';
    return false;
  }

  bool write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    ReplacingFile file;
    if (!bytes.empty() && file.create(path)) {
      file.write(bytes);
      if (file.commit()) {
        // A file that was there is the user's: a failed export leaves it.
        if (!file.replacedAFile()) made_.push_back(path);
        return true;
      }
    }
    errors_ << "qzgfx-sprites: cannot write " << path.string() << '\n';
    return false;
  }

  // Takes away what was made, newest first, and leaves folders that hold other files.
  void takeBack() {
    std::error_code error;
    for (auto at = made_.rbegin(); at != made_.rend(); ++at) std::filesystem::remove(*at, error);
    made_.clear();
  }

 private:
  std::ostream& errors_;
  std::vector<std::filesystem::path> made_;
};

std::string pictureName(int entry, int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "%04d_%02d.png", entry, frame);
  return name;
}

bool exportArchive(SourceArchive& source, const Palette& palette, const ExportRequest& request, ExportOutput& output,
                   Progress& progress, std::ostream& errors) {
  ArchiveReader& reader = source.reader;
  const std::filesystem::path pictureFolder = request.output / source.name;
  if (!output.makeFolder(pictureFolder)) return false;
  Manifest manifest{source.name, reader.entryCount(), {}, palette, {}};
  for (int entry = 0; entry < reader.entryCount(); ++entry) {
    if (reader.isEmpty(entry)) manifest.emptyEntries.push_back(entry);
  }
  int frameCount = 0;
  const int last = std::min(request.entries.last, reader.entryCount() - 1);
  for (int entry = request.entries.first; entry <= last; ++entry) {
    if (reader.isEmpty(entry)) continue;
    ManifestEntry& listed = manifest.entries.emplace_back(ManifestEntry{entry, {}});
    const int frames = reader.loadShape(entry);
    for (int frame = 0; frame < frames; ++frame) {
      ManifestFrame& written = listed.frames.emplace_back();
      const FrameHeaderRead read = reader.loadFrame(frame);
      const FrameHeader& header = reader.header();
      written.compression = header.compression;
      if (read == FrameHeaderRead::UnknownCompression) {
        errors << "qzgfx-sprites: warning: " << archivePath(source.name) << " entry " << entry << " frame " << frame
               << ": unknown compression type " << header.compression << "; listed without a picture\n";
        continue;
      }
      written.width = header.width;
      written.height = header.height;
      written.xOffset = header.xOffset;
      written.yOffset = header.yOffset;
      if (header.width <= 0 || header.height <= 0) continue;
      const FrameImage picture = captureFrame(reader.file(), header, reader.rows());
      const FramePng png = framePng(picture, header.height, palette);
      const std::string name = pictureName(entry, frame);
      if (!output.write(pictureFolder / name, png.file)) return false;
      written.file = source.name + "/" + name;
      written.format = png.format;
      ++frameCount;
    }
    progress.entryDone();
  }
  const std::filesystem::path manifestPath = request.output / (source.name + ".json");
  const std::string text = manifestText(manifest);
  if (!output.write(manifestPath, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()})) return false;
  progress.report(archivePath(source.name) + ": " + std::to_string(frameCount) + " frames of " +
                  std::to_string(manifest.entries.size()) + " entries written to " + pictureFolder.string() +
                  ", listed in " + manifestPath.string());
  return true;
}

}  // namespace

int exportSprites(const ExportRequest& request, Progress& progress, std::ostream& errors) {
  const std::optional<Palette> palette = findPalette(request.gameFolder, errors);
  if (!palette) return 1;
  std::vector<SourceArchive> sources(request.archives.size());
  int entriesInAll = 0;
  for (std::size_t at = 0; at < sources.size(); ++at) {
    sources[at].name = request.archives[at];
    const auto path = findArchive(request.gameFolder, sources[at].name, errors);
    if (!path) return 1;
    if (!sources[at].reader.open(*path)) {
      errors << "qzgfx-sprites: cannot read " << path->string() << '\n';
      return 1;
    }
    const ArchiveReader& reader = sources[at].reader;
    for (int entry = request.entries.first; entry <= std::min(request.entries.last, reader.entryCount() - 1); ++entry)
      entriesInAll += reader.isEmpty(entry) ? 0 : 1;
  }
  progress.start(entriesInAll);
  ExportOutput output(errors);
  for (SourceArchive& source : sources) {
    if (!exportArchive(source, *palette, request, output, progress, errors)) {
      output.takeBack();
      return 1;
    }
  }
  return 0;
}

}  // namespace qzgfx
