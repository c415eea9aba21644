#include "export/bmp_writer.h"

#include <array>
#include <filesystem>
#include <string>

#include "export/tones.h"
#include "panels/panel.h"
#include "panels/status_prompt.h"
#include "platform/binary_file.h"
#include "platform/cp437.h"
#include "viewer/view_area.h"

namespace qzgfx {
namespace {

constexpr std::uint8_t kCaptureMarker = 0xFD;
constexpr int kCaptureHeaderBytes = 7;
constexpr int kLongestRowBytes = kScreenWidth + 3;
constexpr int kMessageColour = 12;

// The name is typed in the PC's character set; the file system's names are UTF-8.
std::filesystem::path fileSystemName(std::string_view typed) {
  std::string name;
  for (const char character : typed) appendUtf8(name, cp437ToUnicode(static_cast<std::uint8_t>(character)));
  return name;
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
  const SaveArea& area = viewer.state.saveArea;
  return makeBmpHeader(area.x2 - area.x1 + 1, area.y2 - area.y1 + 1, viewer.display.palette());
}

BmpWrite writeBmpFile(Viewer& viewer, const BmpHeader& header, std::string_view name) {
  const SaveArea& area = viewer.state.saveArea;
  OutputFile bmp;
  if (!bmp.create(fileSystemName(name), StreamTarget::Refused)) return BmpWrite::FileFailed;
  bmp.write(header.leadingBytes);

  const int imageBytes = viewer.display.saveRegion(area.x1, area.y1, area.x1 + header.width - 1,
                                                   area.y1 + header.height - 1, viewer.regionBuffer);
  std::array<std::uint8_t, kLongestRowBytes> row{};
  const int rowBytes = header.width + header.padding;
  if (imageBytes == 0 || rowBytes > kLongestRowBytes) return BmpWrite::FileFailed;
  WorkingFile lockedCapture;
  if (!writeCaptureFile(lockedCapture, std::span(viewer.regionBuffer).first(imageBytes)))
    return BmpWrite::CaptureFailed;

  // Reading the capture back from its last row up gives the BMP's bottom-up order.
  InputFile capture;
  if (!capture.open(std::filesystem::path(kCaptureFileName)) || capture.length() != kCaptureHeaderBytes + imageBytes) {
    return BmpWrite::CaptureFailed;
  }
  FilePosition position = static_cast<FilePosition>(capture.length() - header.width + 1);
  const auto pixels = std::span(row).first(header.width);
  for (int rowsLeft = header.height; rowsLeft > 0; --rowsLeft) {
    capture.seek(position);
    capture.read(pixels);
    if (capture.pastEnd()) return BmpWrite::CaptureFailed;
    bmp.write(std::span(row).first(rowBytes));
    position -= header.width;
  }
  capture.close();
  return bmp.commit() ? BmpWrite::Written : BmpWrite::FileFailed;
}

// Only the viewers' own file goes, once no other viewer is using it: a
// folder, a link or anything else of that name is not the capture file.
void deleteCaptureFile() {
  WorkingFile capture;
  if (capture.open(std::filesystem::path(kCaptureFileName), false)) capture.remove();
}

void showWriteFailure(Viewer& viewer, BmpWrite result, std::string_view name) {
  Display& display = viewer.display;
  const std::string_view failed = result == BmpWrite::CaptureFailed ? kCaptureFileName : name;
  viewer.platform.ringBell();
  display.setTextColour(kMessageColour);
  writeStatusRow(display, kStatusRow, "Cannot write " + std::string(failed));
  writeStatusRow(display, kSecondStatusRow, "");
  waitForKey(viewer);
}

void saveAsBmp(Viewer& viewer) {
  if (!StatusPrompt(viewer, "Save as: ")) return;
  if (!viewer.state.answer.empty()) {
    const std::string name = viewer.state.answer + ".BMP";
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
