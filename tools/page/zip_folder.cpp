/*
 * Packs a folder into a zip through minizip, holding one file's bytes in memory at a time.
 * writeZip lists the files first, then reads and adds them one after another with a single
 * timestamp for all, and stops at the first one it cannot read or add. zipFolder wraps it and
 * deletes what a failed attempt left behind.
 */
#include "zip_folder.h"

#include <minizip/zip.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "common/text_case.h"

namespace qzgfx::buttons {
namespace {

// Closes the zip on writeZip's early returns, where the result no longer matters because zipFolder
// deletes the file next.
struct ZipCloser {
  void operator()(zipFile zip) const { zipClose(zip, nullptr); }
};
using OpenZip = std::unique_ptr<std::remove_pointer_t<zipFile>, ZipCloser>;

std::optional<std::vector<std::filesystem::path>> filesBelow(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  std::filesystem::recursive_directory_iterator entries(folder, error);
  if (error) return std::nullopt;
  for (auto entry = entries; entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
    if (error) return std::nullopt;
    // Folders are not listed, so an empty one leaves no trace in the zip.
    if (entry->is_regular_file(error)) files.push_back(entry->path().lexically_relative(folder));
  }
  // The iterator gives entries in no specified order; sorting makes the zip's order depend on the
  // names alone.
  std::sort(files.begin(), files.end());
  return files;
}

std::optional<std::vector<char>> readWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
}

// The time of the zip's making, as the members' time: the zip format keeps
// local time.
zip_fileinfo madeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  zip_fileinfo info{};
  info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
  info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
  info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
  info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
  info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
  // std::tm counts years from 1900, so 124 becomes 2024; the month stays counted from 0, as
  // minizip expects it.
  info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
  return info;
}

// PNG and GIF files are deflated already: deflating them again would cost
// the sprite export's zip most of its time and save next to nothing.
bool compressedAlready(const std::filesystem::path& file) {
  const std::string extension = file.extension().string();
  return equalIgnoringCase(extension, ".png") || equalIgnoringCase(extension, ".gif");
}

bool addMember(zipFile zip, const std::filesystem::path& file, const std::vector<char>& bytes,
               const zip_fileinfo& info) {
  // minizip takes the length as an unsigned, so the cast below would cut a larger size short.
  if (bytes.size() > std::numeric_limits<unsigned>::max()) return false;
  const bool stored = compressedAlready(file);
  if (zipOpenNewFileInZip(zip, file.generic_string().c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                          stored ? 0 : Z_DEFLATED, stored ? Z_NO_COMPRESSION : Z_DEFAULT_COMPRESSION) != ZIP_OK)
    return false;
  const bool written = zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
  // The close stands first in the condition so that the member is closed even after a failed
  // write.
  return zipCloseFileInZip(zip) == ZIP_OK && written;
}

bool writeZip(const std::filesystem::path& folder, const std::filesystem::path& zipPath) {
  const auto files = filesBelow(folder);
  if (!files) return false;
  const zip_fileinfo info = madeNow();
  OpenZip zip(zipOpen(zipPath.c_str(), APPEND_STATUS_CREATE));
  if (!zip) return false;
  for (const std::filesystem::path& file : *files) {
    const auto bytes = readWholeFile(folder / file);
    if (!bytes || !addMember(zip.get(), file, *bytes, info)) return false;
  }
  // Closing writes the zip's central directory and can fail, so its result counts. release() takes
  // the handle from OpenZip first, which would otherwise close it a second time.
  return zipClose(zip.release(), nullptr) == ZIP_OK;
}

}  // namespace

bool zipFolder(const std::filesystem::path& folder, const std::filesystem::path& zipPath) {
  if (writeZip(folder, zipPath)) return true;
  std::error_code error;
  std::filesystem::remove(zipPath, error);
  return false;
}

}  // namespace qzgfx::buttons
