/*
 * Builds zips with minizip, sound ones and ones broken in a chosen way, and checks what unpackZip
 * makes of them. writeZip turns a list of ZipMember into a file, and can write headers that
 * misstate a member's size or method. A sound zip must yield the expected files and draw down the
 * allowance by what it held. A refused one must give its exact message and leave no output folder.
 * The refusals are rows of one parameterised test, so a new reason needs a new row and no new test
 * body.
 */
#include "zip_unpack.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/game_folder.h"

namespace qzgfx::buttons {
namespace {

// One member to write. A saidSize, or a method other than stored and deflated, makes writeZip take
// the raw path, where the headers hold what the caller says instead of what minizip measures.
struct ZipMember {
  // method: how it is packed; password: locks it; saidSize: the size the
  // zip's directory gives, where it is not the true one (the member is then
  // written as it is, unpacked).
  ZipMember(std::string memberName, std::vector<std::uint8_t> memberBytes, int packing = Z_DEFLATED,
            const char* lockedWith = nullptr, std::optional<uLong> sizeSaid = std::nullopt)
      : name(std::move(memberName)),
        bytes(std::move(memberBytes)),
        method(packing),
        password(lockedWith),
        saidSize(sizeSaid) {}

  std::string name;
  std::vector<std::uint8_t> bytes;
  int method;
  // Not owned: it must outlive the member, as a string literal does. Null leaves the member
  // unlocked.
  const char* password;
  std::optional<uLong> saidSize;
};

// The ASSERT macros need a function that returns void, and they leave only this helper: after a
// failure here the calling test still runs on.
void writeZip(const std::filesystem::path& path, const std::vector<ZipMember>& members) {
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  for (const ZipMember& member : members) {
    const zip_fileinfo info{};
    // Needed in two places: minizip takes it when it opens a member with a password, and again
    // when it closes a raw one, as it computes no checksum for raw data.
    const auto crc = crc32(0, member.bytes.data(), static_cast<uInt>(member.bytes.size()));
    const bool raw = member.saidSize || (member.method != Z_DEFLATED && member.method != 0);
    // minizip writes no other packing: the member is stored, and its method
    // set in the headers afterwards.
    const int method = raw ? 0 : member.method;
    // Negative window bits ask zlib for bare deflate data without its own header, the form a zip
    // member holds.
    ASSERT_EQ(zipOpenNewFileInZip3(zip, member.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                   Z_DEFAULT_COMPRESSION, raw ? 1 : 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                   member.password, crc),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zip, member.bytes.data(), static_cast<unsigned>(member.bytes.size())), ZIP_OK);
    if (raw) {
      // In raw mode the caller supplies the unpacked size. With 5000 bytes written and a saidSize
      // of 100, the directory says 100 while 5000 bytes lie in the file.
      ASSERT_EQ(zipCloseFileInZipRaw(zip, member.saidSize.value_or(member.bytes.size()), crc), ZIP_OK);
    } else {
      ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
  }
  ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
  // A second pass, after zipClose, because the directory entries are not in the file until then.
  for (const ZipMember& member : members) {
    if (member.method == Z_DEFLATED || member.method == 0) continue;
    // The method of each local header (at 8) and directory entry (at 10).
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    // The file is searched in this copy, so the bytes put into the file below cannot disturb the
    // search.
    std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    for (const auto& [signature, at] : {std::pair{std::string("PK\3\4"), 8}, std::pair{std::string("PK\1\2"), 10}}) {
      // Finds the headers of the whole zip, not just this member's, so a member with such a method
      // should be alone in its zip, as in the PackedWithBzip2 row.
      for (auto found = bytes.find(signature); found != std::string::npos; found = bytes.find(signature, found + 1)) {
        file.seekp(static_cast<std::streamoff>(found) + at);
        // Writes the low byte of a two-byte little-endian field. The high byte is already 0, since
        // the member was written as stored, so methods up to 255 can be set.
        file.put(static_cast<char>(member.method));
      }
    }
  }
}

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Maps each regular file to its bytes. Folders are skipped, so an empty folder does not show, and
// generic_string gives forward slashes on every platform.
std::map<std::string, std::vector<std::uint8_t>> filesBelow(const std::filesystem::path& folder) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().lexically_relative(folder).generic_string()] = {std::istreambuf_iterator<char>(in),
                                                                       std::istreambuf_iterator<char>()};
  }
  return files;
}

TEST(ZipUnpackTest, UnpacksEveryFileUnderItsPathInAFolderItMakes) {
  fixtures::GameFolder folder;
  // A run of one value deflates to a few hundred bytes, so this member must pass although it
  // unpacks to hundreds of times its packed size.
  const std::vector<std::uint8_t> picture(300000, 7);
  // The names reach the same folder in several spellings: with backslashes, with a leading ./ and
  // with a doubled slash. The expected map below has them all under one plain path.
  writeZip(folder.path() / "given.zip", {{"sprites/", {}},
                                         {"sprites/QZSHAPES.json", bytesOf("{}")},
                                         {"sprites\\QZSHAPES\\0001_00.png", picture},
                                         {"./sprites//QZSHAPES/0001_01.png", bytesOf("stored"), 0},
                                         {"empty", {}}});
  UnpackAllowance allowance = fullUnpackAllowance();
  std::string problem;

  ASSERT_TRUE(unpackZip(folder.path() / "given.zip", "given.zip", folder.path() / "out", allowance, problem))
      << problem;
  EXPECT_EQ(filesBelow(folder.path() / "out"),
            (std::map<std::string, std::vector<std::uint8_t>>{{"empty", {}},
                                                              {"sprites/QZSHAPES.json", bytesOf("{}")},
                                                              {"sprites/QZSHAPES/0001_00.png", picture},
                                                              {"sprites/QZSHAPES/0001_01.png", bytesOf("stored")}}));
  // Five members, of which one is a folder.
  EXPECT_EQ(allowance.membersLeft, kMostZipMembers - 5);
  // 2 bytes for the braces, 300000 for the picture and 6 for the word stored; the folder and the
  // empty file take nothing from the bytes.
  EXPECT_EQ(allowance.bytesLeft, kMostUnpackedBytes - 2 - picture.size() - 6);
}

struct RefusedZip {
  const char* name;
  std::vector<ZipMember> members;
  UnpackAllowance allowance;
  std::string problem;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name; without it a
// failure would show the struct as raw bytes.
void PrintTo(const RefusedZip& refused, std::ostream* out) { *out << refused.name; }

class RefusedZipTest : public ::testing::TestWithParam<RefusedZip> {};

// Nothing of a refused zip is left, and the refusal names the zip and the member.
TEST_P(RefusedZipTest, IsRefusedWithItsReasonAndLeavesNothing) {
  fixtures::GameFolder folder;
  writeZip(folder.path() / "given.zip", GetParam().members);
  // A copy, because the parameter is const and unpackZip counts the allowance down.
  UnpackAllowance allowance = GetParam().allowance;
  std::string problem;

  // The file is given.zip but the name passed for messages is sprites.zip, so a message built from
  // the path would fail the comparison.
  EXPECT_FALSE(unpackZip(folder.path() / "given.zip", "sprites.zip", folder.path() / "out", allowance, problem));
  EXPECT_EQ(problem, GetParam().problem);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "out"));
}

// Rows that put this sound member first check that a good file ahead of the bad one is not left
// behind either.
const ZipMember kManifest{"sprites/QZSHAPES.json", bytesOf("{}")};
const UnpackAllowance kFull = fullUnpackAllowance();

// Each row breaks one rule. NamedTwice relies on ./ being dropped before names are compared. ABomb
// packs 8388608 zeros into roughly 8160 bytes, hence the 1028 in its message, a figure that
// depends on how tightly zlib packs them. MoreBytesThanAllowed needs 2 + 2000 bytes against a
// limit of 2000, and that limit is worded as 1 MB.
INSTANTIATE_TEST_SUITE_P(
    Zips, RefusedZipTest,
    ::testing::Values(
        RefusedZip{"ClimbingOut",
                   {kManifest, {"sprites/../../outside.png", bytesOf("x")}},
                   kFull,
                   "sprites.zip is refused: sprites/../../outside.png names a place outside the zip's own folders."},
        RefusedZip{"FromTheRoot",
                   {{"/etc/outside.png", bytesOf("x")}},
                   kFull,
                   "sprites.zip is refused: /etc/outside.png names a place outside the zip's own folders."},
        RefusedZip{"FromTheRootBehindABackslash",
                   {{"\\outside.png", bytesOf("x")}},
                   kFull,
                   "sprites.zip is refused: \\outside.png names a place outside the zip's own folders."},
        RefusedZip{"OnADrive",
                   {{"C:/outside.png", bytesOf("x")}},
                   kFull,
                   "sprites.zip is refused: C:/outside.png names a place outside the zip's own folders."},
        RefusedZip{"NamedTwice",
                   {kManifest, {"./sprites/QZSHAPES.json", bytesOf("[]")}},
                   kFull,
                   "sprites.zip is refused: it holds ./sprites/QZSHAPES.json twice."},
        RefusedZip{"Locked",
                   {{"sprites/QZSHAPES.json", bytesOf("{}"), Z_DEFLATED, "secret"}},
                   kFull,
                   "sprites.zip is refused: sprites/QZSHAPES.json is locked with a password."},
        RefusedZip{"PackedWithBzip2",
                   {{"sprites/QZSHAPES.json", bytesOf("BZh9"), 12}},
                   kFull,
                   "sprites.zip is refused: sprites/QZSHAPES.json is packed in a way the page cannot unpack."},
        RefusedZip{"ABomb",
                   {kManifest, {"sprites/QZSHAPES/0001_00.png", std::vector<std::uint8_t>(8 * 1024 * 1024, 0)}},
                   kFull,
                   "sprites.zip is refused: sprites/QZSHAPES/0001_00.png unpacks to 1028 times its packed size, as "
                   "no export's file does (a zip bomb?)."},
        RefusedZip{"MoreMembersThanAllowed",
                   {kManifest, {"a", {}}, {"b", {}}},
                   {2, kMostUnpackedBytes},
                   "sprites.zip is refused: it holds 3 files; the page unpacks at most 2."},
        RefusedZip{"MoreBytesThanAllowed",
                   {kManifest, {"a", std::vector<std::uint8_t>(2000, 1)}},
                   {kMostZipMembers, 2000},
                   "sprites.zip is refused: it unpacks to more than the 1 MB the page holds."},
        RefusedZip{"HoldingMoreThanItSays",
                   {kManifest, {"sprites/QZSHAPES/0001_00.png", std::vector<std::uint8_t>(5000, 3), 0, nullptr, 100}},
                   kFull,
                   "sprites.zip is damaged: sprites/QZSHAPES/0001_00.png cannot be unpacked."}),
    [](const ::testing::TestParamInfo<RefusedZip>& info) { return std::string(info.param.name); });

TEST(ZipUnpackTest, AFileThatIsNoZipIsSaidToBeNone) {
  fixtures::GameFolder folder;
  // Begins with the two letters a zip begins with, so a check of those alone would not be enough.
  folder.writeFile("given.zip", bytesOf("PK but not a zip"));
  UnpackAllowance allowance = fullUnpackAllowance();
  std::string problem;
  EXPECT_FALSE(unpackZip(folder.path() / "given.zip", "sprites.zip", folder.path() / "out", allowance, problem));
  EXPECT_EQ(problem, "sprites.zip is not a zip file, or is damaged.");
}

}  // namespace
}  // namespace qzgfx::buttons
