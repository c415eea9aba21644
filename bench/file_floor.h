#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace qzgfx::bench {

// A file an export wrote: where, below its output folder, and its bytes.
struct WrittenFile {
  std::filesystem::path relative;
  std::vector<std::uint8_t> bytes;
};

// Every file below a folder, with its bytes.
std::vector<WrittenFile> filesBelow(const std::filesystem::path& folder);

// The least that making those files costs on the file system: made on the
// given threads below a new folder, each as the output rule makes a new
// file where its name is free (a file without a name, written, then linked
// under its name), without a look at the name first and with nothing to
// encode. Returns the seconds it took, or a negative number where a file
// could not be made.
double makeFiles(const std::filesystem::path& folder, const std::vector<WrittenFile>& files, int threads);

}  // namespace qzgfx::bench
