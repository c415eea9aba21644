#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace qzgfx::buttons {

// What the zips given to the page may still unpack between them. The page
// holds every file in its memory, so a zip made to fill it (a zip bomb) is
// refused from what its directory says, and no member is unpacked beyond
// the size it says.
struct UnpackAllowance {
  std::uint64_t membersLeft = 0;
  std::uint64_t bytesLeft = 0;
};

// An export of a real game's archives is some 20,000 pictures and 50 MB.
inline constexpr std::uint64_t kMostZipMembers = 100'000;
inline constexpr std::uint64_t kMostUnpackedBytes = std::uint64_t{512} * 1024 * 1024;
// Pictures come packed already and a manifest packs to a tenth or so: a
// member larger than kRatioFreeBytes that unpacks to more than this many
// times its packed size was made to.
inline constexpr std::uint64_t kMostPackingRatio = 100;
inline constexpr std::uint64_t kRatioFreeBytes = 1024 * 1024;

inline UnpackAllowance fullUnpackAllowance() { return {kMostZipMembers, kMostUnpackedBytes}; }

// Unpacks every file of the zip into folder, which it makes, each under its
// path in the zip. Refused, before anything is unpacked, are a zip with more
// members or bytes than the allowance leaves, a member that unpacks to too
// many times its size, one whose name climbs out of the folder (a ".." or a
// path from the root or a drive), one named twice, and one locked or packed
// in a way the page cannot unpack; a member that holds other than it says
// (more bytes, or other ones) stops the unpacking. False after a failure, with the reason
// in problem (naming the zip by shownName and the member), and nothing of
// folder left.
bool unpackZip(const std::filesystem::path& zipPath, const std::string& shownName, const std::filesystem::path& folder,
               UnpackAllowance& allowance, std::string& problem);

}  // namespace qzgfx::buttons
