#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "page_messages.h"

namespace qzgfx::buttons {

// What became of one archive's manifest among the files given.
struct ArchiveRebuilt {
  std::string archive;  // "QZSHAPES"
  bool rebuilt = false;
  // The warnings of the import and, where it did not rebuild the archive, why.
  std::vector<PageMessage> messages;
};

struct RebuildOutcome {
  // Why nothing could be tried, or empty.
  std::string problem;
  std::vector<ArchiveRebuilt> archives;
};

// The edited export that the user gave the page, laid out below given (a
// zip, or the files of a folder, under their paths): each zip among them is
// unpacked in its place, into a folder of its name, within the page's
// allowance for zips; each manifest of a game archive ("QZSHAPES.json", in
// any case, anywhere below) is imported by the sprite engine into
// rebuiltFolder/QZSHAPES.FLX. The files are named in the messages by their
// paths below given, as the user gave them.
RebuildOutcome rebuildArchives(const std::filesystem::path& given, const std::filesystem::path& rebuiltFolder);

}  // namespace qzgfx::buttons
