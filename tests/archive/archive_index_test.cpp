/*
 * Checks how an archive's entry table becomes an ArchiveIndex and how that index is searched. The
 * reading tests write header bytes to a file and read it into the fixture's index, where starts
 * become one-based; the result is the number of the last entry, or -1 for none. The search tests
 * need no file: they fill the sizes by hand and pass the last entry themselves.
 */
#include "archive/archive_index.h"

#include <gtest/gtest.h>

#include <vector>

#include "archive/archive_layout.h"
#include "platform/little_endian.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

// An archive header with the given count and entry rows (offset, size).
std::vector<std::uint8_t> archiveBytes(int count, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& rows) {
  // The table gets one row for each element of rows, whatever count says, so a test can declare
  // more entries than it supplies.
  std::vector<std::uint8_t> bytes(kEntryTableOffset + kEntryRowBytes * rows.size(), 0);
  // A negative count reaches the header as its 16-bit pattern: -1 is stored as 0xFFFF.
  putUInt16(bytes, kEntryCountOffset, static_cast<std::uint32_t>(count));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    putUInt32(bytes, kEntryTableOffset + kEntryRowBytes * i, rows[i].first);
    putUInt32(bytes, kEntryTableOffset + kEntryRowBytes * i + kEntrySizeOffset, rows[i].second);
  }
  return bytes;
}

class ArchiveIndexTest : public ::testing::Test {
 protected:
  std::int16_t read(const std::vector<std::uint8_t>& bytes) {
    // Windows replaces no file that is open, even one this test reads.
    archive.close();
    folder.writeFile("a.flx", bytes);
    EXPECT_TRUE(archive.open(folder.path() / "a.flx"));
    return readArchiveIndex(archive, index);
  }

  fixtures::GameFolder folder;
  InputFile archive;
  ArchiveIndex index;
};

TEST_F(ArchiveIndexTest, StartsAreStoredOneBasedAndSizesAsTheyAre) {
  // Offset 1000 gives start 1001, and 0x7FFFFFFE gives 0x7FFFFFFF, the largest start that 32
  // signed bits hold; size 0xFFFFFFFF comes back as -1.
  EXPECT_EQ(read(archiveBytes(3, {{1000, 20}, {0, 0}, {0x7FFFFFFE, 0xFFFFFFFF}})), 2);
  EXPECT_EQ(index.starts[0], 1001);
  EXPECT_EQ(index.sizes[0], 20);
  EXPECT_EQ(index.starts[2], 0x7FFFFFFF);
  EXPECT_EQ(index.sizes[2], -1);
}

TEST_F(ArchiveIndexTest, AtMostTheTableCapacityIsRead) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> rows(2100, {500, 7});
  // Row 2047 is the last that fits, and its offset 41 must come back as 42; row 2048 must stay
  // unread.
  rows[2047] = {41, 1};
  rows[2048] = {99, 99};
  EXPECT_EQ(read(archiveBytes(2100, rows)), 2047);
  EXPECT_EQ(index.starts[2047], 42);
}

TEST_F(ArchiveIndexTest, ATableThatRunsPastTheEndOfTheFileIsCutAfterItsLastWholeRow) {
  std::vector<std::uint8_t> bytes = archiveBytes(10, {{300, 5}, {400, 6}, {500, 7}});
  // Cuts into the third row, which leaves rows 0 and 1 whole although the count claims 10.
  bytes.resize(bytes.size() - 3);
  EXPECT_EQ(read(bytes), 1);
  EXPECT_EQ(index.starts[1], 401);
}

TEST_F(ArchiveIndexTest, CountsOfZeroOrBelowGiveNoEntries) {
  for (const int count : {0, -1, -32768}) {
    EXPECT_EQ(read(archiveBytes(count, {{300, 5}})), -1) << count;
    // With a last entry of -1 the search must not look even at row 0.
    EXPECT_FALSE(hasNonEmptyEntry(index, -1));
  }
  EXPECT_EQ(read(std::vector<std::uint8_t>(50, 0)), -1);  // shorter than the header
}

TEST(HasNonEmptyEntryTest, LooksOnlyAtTheOpenArchivesRows) {
  ArchiveIndex index;
  index.sizes = {0, -4, 0};
  index.sizes[3] = 1;  // left by an earlier archive
  EXPECT_FALSE(hasNonEmptyEntry(index, 2));
  EXPECT_TRUE(hasNonEmptyEntry(index, 3));
}

struct SearchCase {
  // One size for each entry of the archive, so four sizes make 3 the last entry.
  std::vector<std::int32_t> sizes;
  std::int16_t from;
  std::int16_t direction;
  std::int16_t found;
};

void PrintTo(const SearchCase& c, std::ostream* out) {
  *out << "from " << c.from << " by " << c.direction << " finds " << c.found;
}

class FindNonEmptyEntryTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(FindNonEmptyEntryTest, StepsOverEmptyEntriesInTheDirectionOfTheLastMove) {
  const SearchCase& search = GetParam();
  ArchiveIndex index;
  std::copy(search.sizes.begin(), search.sizes.end(), index.sizes.begin());
  const auto last = static_cast<std::int16_t>(search.sizes.size() - 1);
  EXPECT_EQ(findNonEmptyEntry(index, last, search.from, search.direction), search.found);
}

// From 1 backwards in {0, 0, 9, 9, 9}, entries 1 and 0 are empty and the search wraps to 4. Each
// case holds at least one non-empty entry.
INSTANTIATE_TEST_SUITE_P(Cases, FindNonEmptyEntryTest,
                         ::testing::Values(SearchCase{{0, 5, 5}, 0, 1, 1},          // empty entry 0 on opening
                                           SearchCase{{5, 5, 5}, 1, 1, 1},          // a full entry is kept
                                           SearchCase{{5, 0, 0, 5}, 2, 1, 3},       // forwards over a run
                                           SearchCase{{5, 0, 0, 5}, 2, -1, 0},      // backwards over a run
                                           SearchCase{{0, 0, 9, 9, 9}, 1, -1, 4},   // back past 0 wraps to the last
                                           SearchCase{{9, 0, 0}, 2, 1, 0},          // on past the last wraps to 0
                                           SearchCase{{0, -1, 0, 1}, 0, 1, 3},      // negative sizes are empty
                                           SearchCase{{0, 0, 0, 0, 1}, 4, 1, 4}));  // a size of 1 is not empty

}  // namespace
}  // namespace qzgfx
