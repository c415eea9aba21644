/*
 * Keeps a ledger of the folders, marks and files a run makes, and settles it once at the end.
 * Opening, marking and writing add entries, under one mutex because several threads may write.
 * keepIf runs the work and then either finishes, dropping the kept originals and the marks, or
 * takes everything back from the same lists. Both ways empty the lists.
 */
#include "sprites/export_output.h"

#include <cerrno>
#include <exception>
#include <string>
#include <system_error>

#include "common/utf8_paths.h"
#include "platform/stop_request.h"

namespace qzgfx::sprites {
namespace {

std::string reason(int error) { return error != 0 ? ": " + std::generic_category().message(error) : std::string(); }

}  // namespace

std::shared_ptr<const OutputFolder> ExportOutput::openFolder(const std::filesystem::path& path) {
  // Cleared first so that an error left by an earlier call is not given as the reason; with zero,
  // reason() adds nothing.
  errno = 0;
  auto folder = OutputFolder::open(path, true);
  if (!folder) {
    errors_ << "qzgfx-sprites: cannot make the folder " << utf8Name(path) << reason(errno) << '\n';
    return nullptr;
  }
  const std::lock_guard lock(madeMutex_);
  // Folders that were already there are listed as well; removeIfMade tells them apart when the run
  // is taken back.
  folders_.push_back(folder);
  return folder;
}

std::shared_ptr<const OutputFolder> ExportOutput::openFolder(const std::shared_ptr<const OutputFolder>& in,
                                                             const std::string& name) {
  errno = 0;
  auto folder = in->folderIn(name, true);
  if (!folder) {
    errors_ << "qzgfx-sprites: cannot make the folder " << utf8Name(in->pathOf(name)) << reason(errno) << '\n';
    return nullptr;
  }
  const std::lock_guard lock(madeMutex_);
  folders_.push_back(folder);
  return folder;
}

std::optional<OutputPlace> ExportOutput::mark(const std::shared_ptr<const OutputFolder>& folder,
                                              const std::string& markName) {
  errno = 0;
  auto keeps = folder->folderIn(markName, true);
  if (!keeps) {
    errors_ << "qzgfx-sprites: cannot make the folder " << utf8Name(folder->pathOf(markName)) << reason(errno) << '\n';
    return std::nullopt;
  }
  const std::lock_guard lock(madeMutex_);
  marks_.push_back({folder, markName, keeps});
  return OutputPlace{folder, keeps};
}

bool ExportOutput::write(const OutputPlace& place, const std::string& name, std::span<const std::uint8_t> bytes) {
  // Empty contents count as a failure, and no file is begun for them.
  if (bytes.empty()) return false;
  // Once a name was found taken, as where a run replaces an earlier one,
  // the others are looked at first rather than each written twice.
  if (!nameFoundTaken_.load(std::memory_order_relaxed)) {
    if (auto made = OutputFile::makeWhereFree(place.folder, name, bytes)) {
      const std::lock_guard lock(madeMutex_);
      placed_.push_back(std::move(*made));
      return true;
    }
    // Relaxed order is enough because the flag is a shortcut: a thread that misses it tries the
    // free name once more and then takes the route below, as it does after any other failure.
    if (errno == EEXIST) nameFoundTaken_.store(true, std::memory_order_relaxed);
  }
  OutputFile file;
  bool written = create(file, place, name);
  if (written) file.write(bytes);
  return written && commit(file);
}

bool ExportOutput::makeFolder(const std::filesystem::path& folder) { return openFolder(folder) != nullptr; }

bool ExportOutput::write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  // A bare name such as "sheet.png" has an empty parent path, so the current folder is named
  // explicitly.
  const std::filesystem::path parent = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  auto folder = OutputFolder::open(parent, true);
  if (!folder) return false;
  if (folder->made()) {
    const std::lock_guard lock(madeMutex_);
    folders_.push_back(folder);
  }
  // With no folder to keep replaced files in, takeBack has nothing to move back for a file
  // replaced this way.
  return write(OutputPlace{folder, nullptr}, utf8Name(path.filename()), bytes);
}

bool ExportOutput::create(OutputFile& file, const OutputPlace& place, const std::string& name) {
  // Set before the file is begun, so that the file already knows where a replaced one goes when it
  // is committed.
  file.keepReplacedIn(place.keptIn);
  return file.create(place.folder, name, StreamTarget::Written);
}

bool ExportOutput::commit(OutputFile& file) {
  if (!file.commit()) return false;
  // A commit can succeed without a placed file; nothing is recorded then, and takeBack leaves that
  // output alone.
  if (file.placed()) {
    const std::lock_guard lock(madeMutex_);
    placed_.push_back(*file.placed());
  }
  return true;
}

bool ExportOutput::cannotWrite(const std::filesystem::path& path) {
  errors_ << "qzgfx-sprites: cannot write " << utf8Name(path) << '\n';
  return false;
}

bool ExportOutput::keepIf(const std::function<bool()>& work) {
  bool done = false;
  try {
    // An exception leaves done false, so it ends in takeBack like a plain failure. Work that
    // returned true is kept even if a stop was requested meanwhile, since the signal is looked at
    // only after a failure.
    done = work();
  } catch (const std::exception& failure) {
    errors_ << "qzgfx-sprites: " << failure.what() << '\n';
  }
  if (done) {
    finish();
    return true;
  }
  takeBack();
  if (const auto signal = stopRequest())
    errors_ << "qzgfx-sprites: stopped by " << *signal << "; the output is left as it was before\n";
  return false;
}

// A file that was there is the user's, and so is whatever is not a regular
// file: it is put back, or left.
void ExportOutput::takeBack() {
  const std::lock_guard lock(madeMutex_);
  // Newest first, so that if a name was written twice the later replacement is undone before the
  // earlier one. The recorded identity goes along with the name, to tell the run's own file from
  // another that has since taken the name.
  for (auto file = placed_.rbegin(); file != placed_.rend(); ++file) {
    if (!file->replaced) {
      file->folder->removeFile(file->name, file->identity);
    } else if (file->keptFolder) {
      file->keptFolder->moveBack(file->keptName, *file->folder, file->name, file->identity);
    }
  }
  placed_.clear();
  // The order matters: originals have left the mark folders by now, marks stand inside the opened
  // folders and go before them, and a folder opened within another is listed later, so the reverse
  // walk reaches the inner one first.
  for (const Mark& mark : marks_) mark.keeps->removeIfMade();
  marks_.clear();
  for (auto folder = folders_.rbegin(); folder != folders_.rend(); ++folder) (*folder)->removeIfMade();
  folders_.clear();
}

void ExportOutput::finish() {
  const std::lock_guard lock(madeMutex_);
  for (const PlacedFile& file : placed_) {
    // From here the run can't be undone: the originals that takeBack would have moved back are
    // deleted.
    if (file.keptFolder) file.keptFolder->removeFile(file.keptName, file.keptIdentity);
  }
  placed_.clear();
  for (const Mark& mark : marks_) {
    // What a stopped run kept there is of the output this run replaced.
    if (!mark.keeps->made()) {
      for (const std::string& name : mark.keeps->names()) {
        if (const auto file = mark.keeps->fileAt(name)) mark.keeps->removeFile(name, *file);
      }
    }
    // A mark this run made is removed through its own handle and then looked for by name, to learn
    // whether it went; one taken over from an earlier run is removed by name, after its files were
    // cleared above.
    const bool gone = mark.keeps->made() ? (mark.keeps->removeIfMade(),
                                            mark.folder->standing(mark.name) == OutputFolder::Standing::Nothing)
                                         : mark.folder->removeFolder(mark.name);
    if (!gone)
      errors_ << "qzgfx-sprites: warning: " << utf8Name(mark.keeps->path())
              << " holds files that are not the run's; it is left as it is\n";
  }
  marks_.clear();
  // The folders themselves stay; dropping the entries releases this object's hold on them and
  // keeps a later takeBack from removing them.
  folders_.clear();
}

}  // namespace qzgfx::sprites
