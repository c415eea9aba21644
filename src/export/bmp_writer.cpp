#include "export/bmp_writer.h"

#include <array>
#include <filesystem>
#include <string>

#include "common/utf8_paths.h"
#include "export/tones.h"
#include "panels/status_prompt.h"
#include "platform/cp437.h"
#include "platform/input_file.h"
#include "platform/output_file.h"
#include "platform/working_file.h"
#include "viewer/capture_file.h"
#include "viewer/view_area.h"

namespace qzgfx {
namespace {

constexpr std::uint8_t kCaptureMarker = 0xFD;
constexpr int kCaptureHeaderBytes = 7;

// The name is typed in the PC's character set; the file system's names are Unicode.
std::filesystem::path fileSystemName(std::string_view typed) {
  std::string name;
  for (const char character : typed) appendUtf8(name, cp437ToUnicode(static_cast<std::uint8_t>(character)));
  return pathFromUtf8(name);
}

// The capture file holds the region image as the PC's BSAVE left it: a
// marker, a memory address nothing reads, and the image's length. It is the
// program's own working file, written again for every image of a batch, so
// it is written in place rather than replaced; its lock keeps another
// viewer in the same folder from writing it while this one reads it back.
bool writeCaptureFile(WorkingFile& capture, std::span<const std::uint8_t> image) {
  std::array<std::uint8_t, kCaptureHeaderBytes> header{};
  header[0] = kCaptureMarker;
  header[5] = static_cast<std::uint8_t>(image.size() & 0xFF);
  header[6] = static_cast<std::uint8_t>(image.size() >> 8);
  return capture.open(std::filesystem::path(kCaptureFileName), true) && capture.overwrite({header, image});
}

}  // namespace

BmpHeader prepareBmpHeader(const Viewer& viewer) {
  const SaveArea& area = viewer.state.view.saveArea;
  return makeBmpHeader(area.width(), area.height(), viewer.display.palette());
}

BmpWrite writeBmpFile(Viewer& viewer, const BmpHeader& header, std::string_view name) {
  const SaveArea& area = viewer.state.view.saveArea;
  const std::filesystem::path path = fileSystemName(name);
  OutputFile bmp;
  if (!bmp.create(path, StreamTarget::Refused)) return BmpWrite::FileFailed;
  bmp.write(header.leadingBytes);

  const int imageBytes = viewer.display.saveRegion(area.x1, area.y1, area.x1 + header.width - 1,
                                                   area.y1 + header.height - 1, viewer.regionBuffer);
  if (imageBytes == 0 || header.width + header.padding > kLongestBmpRowBytes) return BmpWrite::FileFailed;
  WorkingFile lockedCapture;
  if (!writeCaptureFile(lockedCapture, std::span(viewer.regionBuffer).first(imageBytes)))
    return BmpWrite::CaptureFailed;

  // The rows come back from the capture file, last row first, in the BMP's order.
  InputFile capture;
  if (!capture.open(std::filesystem::path(kCaptureFileName)) || capture.length() != kCaptureHeaderBytes + imageBytes) {
    return BmpWrite::CaptureFailed;
  }
  const FilePosition firstRow = kCaptureHeaderBytes + kRegionHeaderBytes + 1;
  std::array<std::uint8_t, kScreenWidth> row{};
  const auto rowAt = [&](int y) -> std::span<const std::uint8_t> {
    const auto pixels = std::span(row).first(static_cast<std::size_t>(header.width));
    capture.seek(firstRow + y * header.width);
    capture.read(pixels);
    if (capture.pastEnd()) return {};
    return pixels;
  };
  if (!writeBmpRows(header, rowAt, [&bmp](std::span<const std::uint8_t> bytes) { bmp.write(bytes); })) {
    return BmpWrite::CaptureFailed;
  }
  capture.close();
  if (!bmp.commit()) return BmpWrite::FileFailed;
  viewer.platform.fileSaved(path);
  return BmpWrite::Written;
}

void showWriteFailure(Viewer& viewer, BmpWrite result, std::string_view name) {
  const std::string_view failed = result == BmpWrite::CaptureFailed ? kCaptureFileName : name;
  showFailure(viewer, "Cannot write " + std::string(failed));
}

void saveAsBmp(Viewer& viewer) {
  ModalScreen screen = viewer.modalScreen();
  const auto answer = StatusPrompt(screen, "Save as: ");
  if (!answer) return;
  if (!answer->empty()) {
    const std::string name = *answer + ".BMP";
    const BmpWrite result = writeBmpFile(viewer, prepareBmpHeader(viewer), name);
    deleteCaptureFile();
    if (result == BmpWrite::Written) {
      playSignalTone(viewer.platform);
    } else {
      showWriteFailure(viewer, result, name);
    }
  }
  drawStatusLine(viewer);
}

}  // namespace qzgfx
