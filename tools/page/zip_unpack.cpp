/*
 * Unpacks a zip through minizip in two passes over its directory. The first, check, judges the
 * members by what the directory says and writes nothing; the second, unpack, goes through them
 * again in the same order and writes the files. check must succeed before unpack runs, because
 * unpack takes each path and expected size from the list that check filled. A failure in either
 * puts its reason into the caller's problem string, and one in the second pass also removes the
 * folder.
 */
#include "zip_unpack.h"

#include <minizip/unzip.h>

#include <array>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

namespace qzgfx::buttons {
namespace {

struct UnzipCloser {
  void operator()(unzFile zip) const { unzClose(zip); }
};
using OpenUnzip = std::unique_ptr<std::remove_pointer_t<unzFile>, UnzipCloser>;

// A member's name is at most 65,535 bytes, as the zip format keeps it.
constexpr std::size_t kLongestName = 0xFFFF;
constexpr std::size_t kChunkBytes = 64 * 1024;
// Bit 0 of a member's flags marks it as encrypted.
constexpr unsigned long kLockedFlag = 1;
constexpr unsigned long kStored = 0;

struct Member {
  std::string name;
  std::filesystem::path path;  // empty for a folder
  unz_file_info info{};
};

// Where a member goes below the folder: its name's parts, with "\" taken as
// "/" as some zip makers write it; nothing where the name climbs out.
std::optional<std::filesystem::path> memberPath(const std::string& name) {
  std::string parts = name;
  for (char& character : parts) {
    if (character == '\\') character = '/';
  }
  if (parts.empty() || parts.front() == '/') return std::nullopt;
  std::filesystem::path path;
  std::size_t start = 0;
  // "a\b//./c.png" comes out as a/b/c.png, since empty and "." parts are skipped. "a/../b" is
  // refused although it would end up inside, because no ".." is resolved here. After the last part
  // start is one past the size, which ends the loop.
  while (start <= parts.size()) {
    const std::size_t end = std::min(parts.find('/', start), parts.size());
    const std::string part = parts.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") return std::nullopt;
    // "C:" stands for a drive.
    if (path.empty() && part.size() == 2 && part[1] == ':') return std::nullopt;
    path /= part;
  }
  return path;
}

// Rounds up, so that one byte shows as 1 MB and not as 0 MB.
std::string megabytes(std::uint64_t bytes) { return std::to_string((bytes + 1024 * 1024 - 1) / (1024 * 1024)) + " MB"; }

// Borrows the zip handle, the shown name and the problem string from unpackZip, which must keep
// them alive; the handle is closed there and not here.
class ZipUnpacker {
 public:
  ZipUnpacker(unzFile zip, const std::string& shownName, std::string& problem)
      : zip_(zip), shownName_(shownName), problem_(problem) {}

  // Reads the zip's directory and checks every member against the allowance.
  bool check(UnpackAllowance& allowance) {
    unz_global_info global{};
    if (unzGetGlobalInfo(zip_, &global) != UNZ_OK) return damaged();
    if (global.number_entry > allowance.membersLeft)
      return refuse("it holds " + std::to_string(global.number_entry) + " files; the page unpacks at most " +
                    std::to_string(allowance.membersLeft));
    std::uint64_t bytes = 0;
    std::set<std::filesystem::path> names;
    // One byte more than the longest name leaves room for the terminating zero, which the
    // conversion to a string below relies on.
    std::vector<char> name(kLongestName + 1);
    for (int found = unzGoToFirstFile(zip_); found != UNZ_END_OF_LIST_OF_FILE; found = unzGoToNextFile(zip_)) {
      Member member;
      if (found != UNZ_OK ||
          unzGetCurrentFileInfo(zip_, &member.info, name.data(), name.size(), nullptr, 0, nullptr, 0) != UNZ_OK)
        return damaged();
      member.name = name.data();
      const auto path = memberPath(member.name);
      if (!path) return refuse(member.name + " names a place outside the zip's own folders");
      // back() needs a name that is not empty; memberPath has already refused an empty one.
      const bool folder = member.name.back() == '/' || member.name.back() == '\\';
      if (!folder) {
        // The set holds the cleaned paths, so "a\b" and "a/b" count as the same file. Folder
        // entries are not entered, so they may repeat.
        if (path->empty() || !names.insert(*path).second) return refuse("it holds " + member.name + " twice");
        member.path = *path;
      }
      if ((member.info.flag & kLockedFlag) != 0) return refuse(member.name + " is locked with a password");
      if (member.info.compression_method != kStored && member.info.compression_method != Z_DEFLATED)
        return refuse(member.name + " is packed in a way the page cannot unpack");
      const std::uint64_t size = member.info.uncompressed_size;
      // A member of 10,485,760 bytes packed into 100,000 is refused, since 104,857 is more than
      // 100,000; packed into 104,857 it passes. The message divides the other way round, so there
      // a packed size of 0 is raised to 1.
      if (size > kRatioFreeBytes && size / kMostPackingRatio > member.info.compressed_size)
        return refuse(member.name + " unpacks to " +
                      std::to_string(size / std::max<std::uint64_t>(member.info.compressed_size, 1)) +
                      " times its packed size, as no export's file does (a zip bomb?)");
      bytes += size;
      if (bytes > allowance.bytesLeft)
        return refuse("it unpacks to more than the " + megabytes(allowance.bytesLeft) + " the page holds");
      members_.push_back(std::move(member));
    }
    // The allowance is charged only once the whole zip has passed, so a refused zip uses up none
    // of it. Folder entries count as members too. A failure later in unpack does not give the
    // charge back.
    allowance.membersLeft -= members_.size();
    allowance.bytesLeft -= bytes;
    return true;
  }

  bool unpack(const std::filesystem::path& folder) {
    std::error_code error;
    // create_directories also returns false when the folder is there already, so only a set error
    // counts as a failure.
    if (!std::filesystem::create_directories(folder, error) && error) return cannotUnpack(folder.string());
    int at = 0;
    // The position in members_ pairs each entry with its record from check, so a folder must
    // advance it too, which the loop header does even on continue.
    for (int found = unzGoToFirstFile(zip_); found == UNZ_OK; found = unzGoToNextFile(zip_), ++at) {
      const Member& member = members_[static_cast<std::size_t>(at)];
      if (member.path.empty()) continue;
      if (!unpackMember(member, folder / member.path)) return false;
    }
    return true;
  }

 private:
  bool unpackMember(const Member& member, const std::filesystem::path& path) {
    std::error_code error;
    // The error is not looked at here: without its parent folder the file below cannot be opened,
    // and that is reported.
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return cannotUnpack(member.name);
    if (unzOpenCurrentFile(zip_) != UNZ_OK) return damaged(member.name);
    std::array<char, kChunkBytes> chunk{};
    std::uint64_t written = 0;
    int read = 0;
    // The reading stops at the size the zip's directory gives, so a member
    // that holds more than it says unpacks no further than that and fails
    // its check.
    while ((read = unzReadCurrentFile(zip_, chunk.data(), static_cast<unsigned>(chunk.size()))) > 0) {
      written += static_cast<std::uint64_t>(read);
      out.write(chunk.data(), read);
    }
    const int closed = unzCloseCurrentFile(zip_);
    // Closing the member is where minizip compares the checksum, so altered contents show up only
    // here. The size comparison catches a member that ended early.
    if (read < 0 || closed != UNZ_OK || written != member.info.uncompressed_size) return damaged(member.name);
    // Closing flushes the last buffered bytes, so a write that fails only then still shows in the
    // stream's state.
    out.close();
    return out ? true : cannotUnpack(member.name);
  }

  bool refuse(const std::string& why) {
    problem_ = shownName_ + " is refused: " + why + ".";
    return false;
  }
  bool damaged(const std::string& member = {}) {
    problem_ = member.empty() ? shownName_ + " is not a zip file, or is damaged."
                              : shownName_ + " is damaged: " + member + " cannot be unpacked.";
    return false;
  }
  bool cannotUnpack(const std::string& what) {
    problem_ = shownName_ + ": " + what + " cannot be unpacked in the page's memory.";
    return false;
  }

  unzFile zip_;
  const std::string& shownName_;
  std::string& problem_;
  std::vector<Member> members_;
};

}  // namespace

bool unpackZip(const std::filesystem::path& zipPath, const std::string& shownName, const std::filesystem::path& folder,
               UnpackAllowance& allowance, std::string& problem) {
  OpenUnzip zip(unzOpen(zipPath.c_str()));
  if (!zip) {
    problem = shownName + " is not a zip file, or is damaged.";
    return false;
  }
  ZipUnpacker unpacker(zip.get(), shownName, problem);
  if (!unpacker.check(allowance)) return false;
  if (unpacker.unpack(folder)) return true;
  std::error_code error;
  // This takes the whole folder, with whatever it held before, so the caller should name one that
  // is used for this zip alone.
  std::filesystem::remove_all(folder, error);
  return false;
}

}  // namespace qzgfx::buttons
