#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "common/command_line.h"
#include "platform/output_folder.h"

namespace qzgfx {

// What an output does with a device, a pipe or a socket at its name: the
// command-line tools write into it as a stream; the viewer's saves refuse it.
enum class StreamTarget { Written = 0, Refused = 1 };

// A file that a commit put in place: where it stands, which file it is,
// and whether it replaced one, kept where the file was asked to keep it.
struct PlacedFile {
  std::shared_ptr<const OutputFolder> folder;
  std::string name;
  FileIdentity identity;
  bool replaced = false;
  // The file it replaced, where it was kept.
  std::shared_ptr<const OutputFolder> keptFolder;
  std::string keptName;
  FileIdentity keptIdentity;
};

// Every output of every program, by what stands at its name when it is made:
// - nothing, or a regular file the user may write: the new file is written
//   in the same folder, without a name where the system can name it later
//   (so that nothing is left of it whatever stops the program) or else
//   under a temporary name, and put in place only when every write and the
//   close succeeded, so that a failed write never destroys the file it was
//   meant to replace and leaves nothing behind;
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
  // The same for a name in a folder held open, so that the name is looked
  // up there whatever has taken the folder's path since.
  bool create(const std::shared_ptr<const OutputFolder>& folder, const std::string& name, StreamTarget streams);
  // Where the commit puts a file that it replaces rather than remove it, so
  // that a run can put it back: into the folder, under the file's own name
  // (or that name and a number where it is taken); beside the new file
  // under a temporary name where the folder lies on another file system.
  // Only before the commit.
  void keepReplacedIn(std::shared_ptr<const OutputFolder> folder) { keepIn_ = std::move(folder); }
  // A failed write is remembered, and commit reports it.
  void write(std::span<const std::uint8_t> bytes);
  // Puts the written file in place (or ends the stream); false, with no file
  // left behind and what stood at the name as it was, when any step failed.
  bool commit();
  // The file the commit put in place; nothing for a stream.
  const std::optional<PlacedFile>& placed() const { return placed_; }
  // Makes a whole file where nothing stands at its name, the quickest way
  // the system has: written without a name and then linked under it, with
  // no look at the name first (the link itself refuses a name that is
  // taken, whatever stands there); in the browser, whose files no other
  // program sees, made under its name only where nothing stands there.
  // Nothing where the name is taken (errno is then EEXIST) or the file
  // could not be made so; the caller then writes it by create and commit,
  // which look at what stands there. For the many files of an export, each
  // of whose looks would wait on the folder.
  static std::optional<PlacedFile> makeWhereFree(const std::shared_ptr<const OutputFolder>& folder,
                                                 const std::string& name, std::span<const std::uint8_t> bytes);
  // The file the commit made where nothing stood (the file a link names,
  // for a link), so that whoever made it may take it away again; nothing
  // where it replaced a file or wrote into a stream.
  std::optional<std::filesystem::path> madeFile() const;

 private:
  static constexpr std::size_t kBufferSize = 16384;

  bool createStream(const std::shared_ptr<const OutputFolder>& folder, const std::string& name);
  bool createStandardOutput();
  bool createReplacement(bool nameWasFree);
  // Gives the file a temporary name of its own in the final name's folder,
  // trying names until makeAt makes one that was free.
  bool nameTemporary(const std::function<bool(const std::string&)>& makeAt);
  bool nameUnnamed();
  bool putInPlace();
  // Moves the file at the final name where keepReplacedIn asked for it.
  bool keepReplaced(PlacedFile& placed);
  void abandon();

  int descriptor_ = -1;
  bool stream_ = false;
  bool failed_ = false;
  bool nameWasFree_ = false;
  bool holdsTemporaryCount_ = false;
  // Written without a name, which the commit gives it.
  bool unnamed_ = false;
  std::shared_ptr<const OutputFolder> folder_;
  std::string name_;
  std::string temporary_;
  std::shared_ptr<const OutputFolder> keepIn_;
  std::optional<PlacedFile> placed_;
  // Left unset: only the bytes written are looked at, and every picture
  // exported makes an OutputFile.
  std::array<std::uint8_t, kBufferSize> buffer_;
  std::size_t buffered_ = 0;
};

// Writes a whole file the OutputFile way.
bool writeWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, StreamTarget streams);

}  // namespace qzgfx
