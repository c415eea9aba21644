#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_identity.h"

namespace qzgfx {

// A folder that outputs are written into, held open from the moment it is
// opened: every name is looked up in this folder, whatever is moved,
// renamed or linked in its place meanwhile, so that a run writes, and takes
// back, only where it began. Names are single names in the folder, never
// paths. Shared, as every file written in it keeps it open.
class OutputFolder : public std::enable_shared_from_this<OutputFolder> {
 public:
  // What stands at a name, without following a link.
  enum class Standing { Nothing = 0, RegularFile = 1, Folder = 2, Link = 3, Other = 4 };

  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;
  ~OutputFolder();

  // The folder at the path, through any link the path names; where make is
  // true, the folder and the folders above it that are missing are made
  // first. Nothing where no folder is there or it cannot be made.
  static std::shared_ptr<const OutputFolder> open(const std::filesystem::path& path, bool make);
  // The folder of the name in this one, made where it is missing and make
  // is true; a link of the name is followed only where it was there before.
  std::shared_ptr<const OutputFolder> folderIn(const std::string& name, bool make) const;
  // A folder at a path, absolute or counted from this folder, as a link's
  // target is: for the file that a link in this folder names.
  std::shared_ptr<const OutputFolder> folderAt(const std::filesystem::path& path) const;

  // The path the folder was opened by, and a name in it, for messages.
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path pathOf(const std::string& name) const;
  // Whether open or folderIn made the folder.
  bool made() const { return parent_ != nullptr; }

  Standing standing(const std::string& name) const;
  // What the link of the name holds, if a link stands there.
  std::optional<std::filesystem::path> linkTarget(const std::string& name) const;
  // The regular file of the name, if one stands there.
  std::optional<FileIdentity> fileAt(const std::string& name) const;
  // The names the folder holds, in no order.
  std::vector<std::string> names() const;
  // Whether the two folders lie on one file system, so that a file moves
  // from one to the other by a rename.
  bool sameFileSystem(const OutputFolder& other) const;

  // Takes the file of the name away, where it still is the file given.
  bool removeFile(const std::string& name, const FileIdentity& file) const;
  // Moves the regular file of the name to a free name in the other folder
  // (or in this one); false where the name there is taken or the two lie on
  // different file systems.
  bool moveFile(const std::string& name, const OutputFolder& to, const std::string& toName) const;
  // Moves a file of this folder back to the name in another folder, over
  // the file given there (if there is one), and over nothing else.
  bool moveBack(const std::string& name, const OutputFolder& to, const std::string& toName,
                const std::optional<FileIdentity>& over) const;
  // Takes the empty folder of the name away.
  bool removeFolder(const std::string& name) const;
  // Takes the folder away where it is one that open or folderIn made and it
  // is empty, and then the folders above that they made for it.
  void removeIfMade() const;

 private:
  friend class OutputFile;
  OutputFolder(int descriptor, std::filesystem::path path);

  static std::shared_ptr<const OutputFolder> made(std::shared_ptr<const OutputFolder> parent, const std::string& name,
                                                  std::filesystem::path path);

  // On Windows, a handle that keeps the folder from being moved while it is
  // held, let go of when the folder is taken away.
  mutable int descriptor_ = -1;
  std::filesystem::path path_;
  // Where the folder was made: in which folder, under which name, and which
  // folder it is, so that a folder put in its place is never taken away.
  std::shared_ptr<const OutputFolder> parent_;
  std::string name_;
  FileIdentity identity_;
};

}  // namespace qzgfx
