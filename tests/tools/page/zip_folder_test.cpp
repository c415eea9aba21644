/*
 * Packs small folders with zipFolder and reads the zips back through minizip, so a zip is judged
 * by what a reader finds in it. Two helpers walk the zip's directory, one for the members' bytes
 * and one for their compression methods. Where a zip is expected, the tests compare whole maps, so
 * a missing or extra member fails as surely as a wrong one.
 */
#include "zip_folder.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <map>
#include <string>
#include <vector>

#include "support/game_folder.h"

namespace qzgfx::buttons {
namespace {

using Members = std::map<std::string, std::vector<std::uint8_t>>;

// Gives an empty map for a zip that cannot be opened, so the caller's comparison fails instead of
// the helper.
Members membersOf(const std::filesystem::path& zipPath) {
  Members members;
  unzFile zip = unzOpen(zipPath.c_str());
  if (zip == nullptr) return members;
  for (int found = unzGoToFirstFile(zip); found == UNZ_OK; found = unzGoToNextFile(zip)) {
    std::array<char, 256> name{};
    unz_file_info info{};
    unzGetCurrentFileInfo(zip, &info, name.data(), name.size(), nullptr, 0, nullptr, 0);
    std::vector<std::uint8_t> bytes(info.uncompressed_size);
    unzOpenCurrentFile(zip);
    const int read = unzReadCurrentFile(zip, bytes.data(), static_cast<unsigned>(bytes.size()));
    unzCloseCurrentFile(zip);
    // An empty member reads 0 of 0 bytes and is kept. A short read or a negative error code drops
    // the member, which then shows as missing.
    if (read == static_cast<int>(bytes.size())) members[name.data()] = bytes;
  }
  unzClose(zip);
  return members;
}

TEST(ZipFolderTest, HoldsEveryFileBelowTheFolderUnderItsPath) {
  fixtures::GameFolder folder;
  const std::vector<std::uint8_t> picture(70000, 9);
  folder.writeFile("out/sprites/QZSHAPES.json", {'{', '}'});
  folder.writeFile("out/sprites/QZSHAPES/0001_00.png", picture);
  folder.writeFile("out/empty.txt", {});
  // The zip lies beside the packed folder, not in it, so it cannot become a member of itself.
  const auto zipPath = folder.path() / "all.zip";

  ASSERT_TRUE(zipFolder(folder.path() / "out", zipPath));
  // A member written for the folder sprites/ itself would read back as an extra empty entry and
  // fail here.
  EXPECT_EQ(
      membersOf(zipPath),
      (Members{{"empty.txt", {}}, {"sprites/QZSHAPES.json", {'{', '}'}}, {"sprites/QZSHAPES/0001_00.png", picture}}));
}

// Each member's compression method, by name: 0 stored, 8 deflated.
std::map<std::string, unsigned long> methodsOf(const std::filesystem::path& zipPath) {
  std::map<std::string, unsigned long> methods;
  unzFile zip = unzOpen(zipPath.c_str());
  if (zip == nullptr) return methods;
  for (int found = unzGoToFirstFile(zip); found == UNZ_OK; found = unzGoToNextFile(zip)) {
    std::array<char, 256> name{};
    unz_file_info info{};
    unzGetCurrentFileInfo(zip, &info, name.data(), name.size(), nullptr, 0, nullptr, 0);
    methods[name.data()] = info.compression_method;
  }
  unzClose(zip);
  return methods;
}

TEST(ZipFolderTest, StoresPicturesThatAreDeflatedAlreadyAndDeflatesTheRest) {
  fixtures::GameFolder folder;
  const std::vector<std::uint8_t> bytes(5000, 7);
  // Mixed case in the names checks that the extension is matched whatever its case.
  for (const char* name : {"a.png", "b.PNG", "c.gif", "d.BMP", "e.json"})
    folder.writeFile(std::string("out/") + name, bytes);
  const auto zipPath = folder.path() / "all.zip";

  ASSERT_TRUE(zipFolder(folder.path() / "out", zipPath));
  EXPECT_EQ(methodsOf(zipPath), (std::map<std::string, unsigned long>{
                                    {"a.png", 0}, {"b.PNG", 0}, {"c.gif", 0}, {"d.BMP", 8}, {"e.json", 8}}));
  EXPECT_EQ(membersOf(zipPath).at("b.PNG"), bytes);
}

TEST(ZipFolderTest, LeavesNoZipWhenTheFolderOrTheZipCannotBeHad) {
  fixtures::GameFolder folder;
  EXPECT_FALSE(zipFolder(folder.path() / "missing", folder.path() / "none.zip"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "none.zip"));
  folder.writeFile("out/a.txt", {1});
  // Here the folder to pack exists, but the one meant to hold the zip does not.
  EXPECT_FALSE(zipFolder(folder.path() / "out", folder.path() / "no-folder/all.zip"));
}

}  // namespace
}  // namespace qzgfx::buttons
