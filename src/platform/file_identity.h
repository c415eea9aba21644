#pragma once

#include <cstdint>

namespace qzgfx {

// Which file a name leads to, whatever the name: a run takes a file away,
// or puts one back over it, only while the name still leads to the file the
// run made there, and a reader knows a file it has read before by it.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t number = 0;
  bool operator==(const FileIdentity&) const = default;
};

}  // namespace qzgfx
