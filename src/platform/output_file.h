#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>

#include "common/command_line.h"

namespace qzgfx {

// What an output does with a device, a pipe or a socket at its name: the
// command-line tools write into it as a stream; the viewer's saves refuse it.
enum class StreamTarget { Written = 0, Refused = 1 };

// Every output of every program, by what stands at its name when it is made:
// - nothing, or a regular file the user may write: the new file is written
//   in the same folder, without a name where nothing stood (and the system
//   can name it later) or else under a temporary name, and put in place
//   only when every write and the close succeeded, so that a failed write
//   never destroys the file it was meant to replace and leaves nothing
//   behind;
// - a symbolic link: the file it names is written that way, in its own
//   folder, and the link stays;
// - a device, a pipe or a socket (and "-", standard output, where streams
//   are written): written into as it stands, or refused;
// - a folder, or a file the user may not write: refused.
// Nothing that is not a regular file is ever removed or renamed over.
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Removes the temporary file of a write that was not committed.
  ~OutputFile();

  bool create(const std::filesystem::path& path, StreamTarget streams);
  // A failed write is remembered, and commit reports it.
  void write(std::span<const std::uint8_t> bytes);
  // Puts the written file in place (or ends the stream); false, with no file
  // left behind, when any step failed.
  bool commit();
  // The file the commit made where nothing stood (the file a link names,
  // for a link), so that whoever made it may take it away again; nothing
  // where it replaced a file or wrote into a stream.
  const std::optional<std::filesystem::path>& madeFile() const { return madeFile_; }

 private:
  static constexpr std::size_t kBufferSize = 16384;

  bool createStream(const std::filesystem::path& path, bool standardOutput);
  bool createReplacement(const std::filesystem::path& finalPath, bool nameWasFree);
  // Gives the file a temporary name of its own in the final name's folder,
  // trying names until makeAt makes one that was free.
  bool nameTemporary(const std::function<bool(const std::filesystem::path&)>& makeAt);
  bool nameUnnamed();
  bool putInPlace();
  void abandon();

  int descriptor_ = -1;
  bool stream_ = false;
  bool failed_ = false;
  bool nameWasFree_ = false;
  bool holdsTemporaryCount_ = false;
  // Written without a name, which the commit gives it.
  bool unnamed_ = false;
  std::optional<std::filesystem::path> madeFile_;
  std::filesystem::path path_;
  std::filesystem::path temporary_;
  // Left unset: only the bytes written are looked at, and every picture
  // exported makes an OutputFile.
  std::array<std::uint8_t, kBufferSize> buffer_;
  std::size_t buffered_ = 0;
};

// Writes a whole file the OutputFile way.
bool writeWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, StreamTarget streams);

}  // namespace qzgfx
