/*
 * Checks how an output file reaches its name: complete or not at all, with no temporary file left
 * over, and by the rule for whatever already stands there. The first tests drive writeWholeFile
 * and OutputFile on plain files, through create, write and commit. The parameterized ones have
 * makeStanding put one thing at the name, then try the ordinary way and OutputFile::makeWhereFree
 * over the same table of cases. Those use relative names, so the test's folder must be the current
 * one before makeStanding is called.
 */
#include "platform/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "support/export_support.h"
#include "support/game_folder.h"
#include "support/streams_at_names.h"

namespace qzgfx {
namespace {
using fixtures::CapturedStandardOutput;
using fixtures::DeviceKind;
using fixtures::kindAt;
using fixtures::makeDevice;
using fixtures::NameKind;
using fixtures::namesIn;
using fixtures::PipeAtName;
using fixtures::SocketAtName;

// The two differ in length and share no byte, so a file holding a mix of both, or only part of the
// new bytes, equals neither.
const std::vector<std::uint8_t> kOld{1, 2, 3};
const std::vector<std::uint8_t> kNew{9, 8, 7, 6};

TEST(WriteWholeFileTest, ReplacesTheFileAndLeavesNothingElseBehind) {
  fixtures::GameFolder folder;
  const auto path = folder.path() / "out.bin";
  ASSERT_TRUE(writeWholeFile(path, std::vector<std::uint8_t>{1, 2, 3, 4}, StreamTarget::Refused));
  // Shorter than the first write, so 2, 3 and 4 would still show if the old file were overwritten
  // without being cut.
  ASSERT_TRUE(writeWholeFile(path, std::vector<std::uint8_t>{9}, StreamTarget::Written));
  EXPECT_EQ(folder.readFile("out.bin"), std::vector<std::uint8_t>{9});
  // A missing parent folder is a failure. The listing below would show the folder if the write had
  // made it on the way.
  EXPECT_FALSE(writeWholeFile(folder.path() / "no-such-folder" / "out.bin", std::vector<std::uint8_t>{1},
                              StreamTarget::Written));
  // The whole list is compared, so one leftover name fails the test, whatever it is called. STATIC
  // is not made by this test but stands in the fixture's folder.
  EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"STATIC", "out.bin"}));
}

TEST(OutputFileTest, TheOldFileStaysUntilTheNewOneIsComplete) {
  fixtures::GameFolder folder;
  folder.writeFile("out.bin", kOld);
  const auto path = folder.path() / "out.bin";
  {
    // The scope ends without a commit, so destroying the object has to drop the bytes and the
    // temporary file. The old content is checked while the new file is still being written and
    // again after it is given up.
    OutputFile abandoned;
    ASSERT_TRUE(abandoned.create(path, StreamTarget::Written));
    abandoned.write(std::vector<std::uint8_t>{9, 9});
    EXPECT_EQ(folder.readFile("out.bin"), kOld);
  }
  EXPECT_EQ(folder.readFile("out.bin"), kOld);
  EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"STATIC", "out.bin"}));

  // Pieces smaller and larger than the file's buffer, in order.
  std::vector<std::uint8_t> large(40000);
  // Cut to a byte, i * 7 repeats only every 256 entries, so a piece shifted by less than that
  // shows. Entry 37, for example, is 259 and is stored as 3.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 7);
  OutputFile file;
  ASSERT_TRUE(file.create(path, StreamTarget::Refused));
  // One byte before and one after the large piece keep it away from both ends of the file: 40002
  // bytes in all, with 5 first and 6 last if the order is kept.
  file.write(std::vector<std::uint8_t>{5});
  file.write(large);
  file.write(std::vector<std::uint8_t>{6});
  ASSERT_TRUE(file.commit());
  std::vector<std::uint8_t> expected{5};
  expected.insert(expected.end(), large.begin(), large.end());
  expected.push_back(6);
  EXPECT_EQ(folder.readFile("out.bin"), expected);
  EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"STATIC", "out.bin"}));
}

// The name is looked at when the file is made and again, where something
// has taken it since, when the file is put in place.
TEST(OutputFileTest, SaysWhichFileItMadeAndNeverReplacesWhatCameMeanwhile) {
  fixtures::GameFolder folder;
  const auto path = folder.path() / "out.bin";
  OutputFile file;
  // The name is free at this point, so the commit makes the file and madeFile gives its path.
  ASSERT_TRUE(file.create(path, StreamTarget::Refused));
  file.write(std::vector<std::uint8_t>{1});
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(file.madeFile(), path);
  // The same object is used again, now with its own first file at the name. That is a replacement,
  // so madeFile must go back to empty and not keep the earlier path.
  ASSERT_TRUE(file.create(path, StreamTarget::Refused));
  file.write(std::vector<std::uint8_t>{2});
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(file.madeFile(), std::nullopt);
  EXPECT_EQ(folder.readFile("out.bin"), std::vector<std::uint8_t>{2});

  const auto later = folder.path() / "later.bin";
  // The browser's file system has no named pipes.
  const bool pipes = PipeAtName(folder.path() / "probe").made();
  // Removing a name that is not there is no error, so this also holds where no pipe could be made.
  // A probe left behind would show in the last listing.
  std::filesystem::remove(folder.path() / "probe");
  for (const bool pipe : {false, true}) {
    if (pipe && !pipes) continue;
    // The name is still free here; the folder or pipe comes between create and commit. It is
    // therefore commit that has to notice and fail, even though streams may be written in this
    // case.
    ASSERT_TRUE(file.create(later, StreamTarget::Written));
    if (pipe) {
      ASSERT_EQ(::mkfifo(later.c_str(), 0600), 0);
    } else {
      std::filesystem::create_directory(later);
    }
    file.write(std::vector<std::uint8_t>{3});
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(kindAt(later), pipe ? NameKind::Pipe : NameKind::Folder);
    // Clears the name, so that the next create finds it free again.
    std::filesystem::remove(later);
  }
  ASSERT_TRUE(file.create(later, StreamTarget::Refused));
  // A regular file that appears after create is replaced, unlike the folder and the pipe, but it
  // is not counted as made: madeFile stays empty.
  folder.writeFile("later.bin", {8});
  file.write(std::vector<std::uint8_t>{4});
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(file.madeFile(), std::nullopt);
  EXPECT_EQ(folder.readFile("later.bin"), std::vector<std::uint8_t>{4});
  EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"STATIC", "later.bin", "out.bin"}));
}

// The temporary file never takes the place of a file of the user's.
TEST(OutputFileTest, ATemporaryNameInUseIsPassedOver) {
  fixtures::GameFolder folder;
  // This process's id is part of the name, which makes it one that a temporary file of this run
  // could have. Its bytes 4, 4 must outlive the write below.
  const std::string taken = "qzgfx-" + std::to_string(::getpid()) + "-0.part";
  folder.writeFile(taken, {4, 4});
  // A file that is replaced is written under a temporary name.
  folder.writeFile("out.bin", {9});
  ASSERT_TRUE(writeWholeFile(folder.path() / "out.bin", std::vector<std::uint8_t>{1}, StreamTarget::Refused));
  EXPECT_EQ(folder.readFile(taken), (std::vector<std::uint8_t>{4, 4}));
  EXPECT_EQ(folder.readFile("out.bin"), std::vector<std::uint8_t>{1});
}

// What may stand at an output's name, made in the test's folder.
enum class Standing {
  Nothing = 0,
  OldFile = 1,
  LinkToFile = 2,
  LinkToLinkToFile = 3,
  LinkToNothing = 4,
  LinkToFolder = 5,
  Folder = 6,
  Pipe = 7,
  LinkToPipe = 8,
  Socket = 9,
  NullDevice = 10,
  FullDevice = 11,
  // Puts nothing into the folder: makeStanding only changes the name to "-".
  Dash = 12,
};

// One row of the table. The name becomes part of the test's name in googletest, so it must be
// unique and made of letters, digits or underscores.
struct StandingCase {
  const char* name;
  Standing standing;
  StreamTarget streams;
};

// Found by googletest through the argument's namespace, so a failure shows the row's name and not
// its raw bytes.
void PrintTo(const StandingCase& c, std::ostream* out) { *out << c.name; }

// Holds no state; it lets both TEST_P bodies run over the one table.
class OutputStandingTest : public ::testing::TestWithParam<StandingCase> {};

// What stands at an output's name, made in the current folder, which is the
// test's: a folder "elsewhere" holds target.bin and what the links lead to.
struct StandingMade {
  // Relative, and replaced by "-" in the Dash case, so callers must read it after makeStanding.
  std::filesystem::path name = "out.bin";
  // Filled only in the cases that need them. They live here, not in makeStanding, because the
  // tests ask them what was received after the write.
  std::optional<PipeAtName> pipe;
  std::optional<SocketAtName> socket;
};

// Makes it; says why not where this system cannot.
std::optional<std::string> makeStanding(Standing standing, fixtures::GameFolder& folder, StandingMade& made) {
  // Made in every case, so target.bin can be checked whatever stands at the name. This call goes
  // by the current folder and the next by the fixture's, so the two must be the same.
  std::filesystem::create_directory("elsewhere");
  folder.writeFile("elsewhere/target.bin", kOld);
  std::filesystem::path& name = made.name;
  std::optional<PipeAtName>& pipe = made.pipe;
  std::optional<SocketAtName>& socket = made.socket;
  switch (standing) {
    case Standing::Nothing:
      break;
    case Standing::OldFile:
      folder.writeFile(name, kOld);
      break;
    case Standing::LinkToFile:
      std::filesystem::create_symlink("elsewhere/target.bin", name);
      break;
    case Standing::LinkToLinkToFile:
      // A relative link is followed from the folder that holds it, so this one means
      // elsewhere/target.bin. Followed from the current folder it would find nothing.
      std::filesystem::create_symlink("target.bin", "elsewhere/link.bin");
      std::filesystem::create_symlink(folder.path() / "elsewhere/link.bin", name);
      break;
    case Standing::LinkToNothing:
      // The link dangles, but the folder it leads into exists, so a write through it can make
      // new.bin.
      std::filesystem::create_symlink("elsewhere/new.bin", name);
      break;
    case Standing::LinkToFolder:
      std::filesystem::create_symlink("elsewhere", name);
      break;
    case Standing::Folder:
      std::filesystem::create_directory(name);
      break;
    case Standing::Pipe:
      pipe.emplace(name);
      // Whether pipes exist here is found out only by trying to make one. The reason returned
      // becomes a skip, not a failure.
      if (!pipe->made()) return "this file system has no named pipes";
      break;
    case Standing::LinkToPipe:
      pipe.emplace("elsewhere/pipe");
      if (!pipe->made()) return "this file system has no named pipes";
      std::filesystem::create_symlink("elsewhere/pipe", name);
      break;
    case Standing::Socket:
      socket.emplace(folder.path() / name);
      if (!socket->made()) return "this system has no local sockets";
      break;
    case Standing::NullDevice:
    case Standing::FullDevice:
      if (!makeDevice(name, standing == Standing::NullDevice ? DeviceKind::Null : DeviceKind::Full))
        return "device nodes are made only where the tests run as root, and the file system has them";
      break;
    case Standing::Dash:
      name = "-";
      break;
  }
  // No reason means success: the thing stands at the name.
  return std::nullopt;
}

// For each thing at the name: whether the write succeeds, what stands at the
// name afterwards, and where the bytes went. A link's file is in a folder of
// its own, which must be left with no temporary file either.
TEST_P(OutputStandingTest, WhatStandsAtTheNameDecidesWhereTheBytesGo) {
  const StandingCase& c = GetParam();
  const bool streams = c.streams == StreamTarget::Written;
  fixtures::GameFolder folder;
  const fixtures::InFolder in(folder.path());
  StandingMade made;
  if (const auto reason = makeStanding(c.standing, folder, made)) GTEST_SKIP() << *reason;
  const std::filesystem::path& name = made.name;
  std::optional<PipeAtName>& pipe = made.pipe;
  std::optional<SocketAtName>& socket = made.socket;
  // A link is reported as a link and not as what it leads to. Its target is read only in that
  // case, because read_symlink throws on anything else.
  const NameKind before = kindAt(name);
  const std::string linkTarget = before == NameKind::Link ? std::filesystem::read_symlink(name).string() : "";

  std::optional<CapturedStandardOutput> standardOutput;
  if (c.standing == Standing::Dash && streams) {
    standardOutput.emplace();
    if (!standardOutput->capturing()) GTEST_SKIP() << "standard output cannot be sent into a file here";
  }
  OutputFile file;
  // Kept and not asserted, since some cases are meant to fail here. The write and commit that
  // follow must cope with a file that was never created.
  const bool created = file.create(name, c.streams);
  file.write(kNew);
  // commit stands on the left so that it runs even where create failed.
  const bool written = file.commit() && created;
  // The capture ends before the first expectation, so a failure message printed to standard output
  // cannot mix with the bytes under test.
  const std::vector<std::uint8_t> printed = standardOutput ? standardOutput->finish() : std::vector<std::uint8_t>{};

  // Nothing that is not a regular file is removed or renamed over.
  if (before != NameKind::Nothing && before != NameKind::RegularFile) {
    EXPECT_EQ(kindAt(name), before);
    if (before == NameKind::Link) {
      // The kind alone would miss a link that was swapped for another link.
      EXPECT_EQ(std::filesystem::read_symlink(name).string(), linkTarget);
    }
  }
  // The names are compared in sorted order. Each name added sorts before target.bin, so putting it
  // in front keeps the order.
  std::vector<std::string> elsewhere{"target.bin"};
  if (c.standing == Standing::LinkToLinkToFile) elsewhere.insert(elsewhere.begin(), "link.bin");
  if (c.standing == Standing::LinkToNothing) elsewhere.insert(elsewhere.begin(), "new.bin");
  if (c.standing == Standing::LinkToPipe) elsewhere.insert(elsewhere.begin(), "pipe");
  EXPECT_EQ(namesIn("elsewhere"), elsewhere);
  switch (c.standing) {
    case Standing::Nothing:
    case Standing::OldFile:
      EXPECT_TRUE(written);
      EXPECT_EQ(folder.readFile(name), kNew);
      // Only a name that was free counts as made, and the path comes back relative, as it was
      // given.
      EXPECT_EQ(file.madeFile(), c.standing == Standing::Nothing ? std::optional(name) : std::nullopt);
      break;
    case Standing::LinkToFile:
    case Standing::LinkToLinkToFile:
      EXPECT_TRUE(written);
      EXPECT_EQ(folder.readFile("elsewhere/target.bin"), kNew);
      EXPECT_EQ(file.madeFile(), std::nullopt);
      break;
    case Standing::LinkToNothing:
      EXPECT_TRUE(written);
      EXPECT_EQ(folder.readFile("elsewhere/new.bin"), kNew);
      // The file made is the one the link leads to, so its path is reported and not out.bin.
      EXPECT_EQ(file.madeFile(), std::filesystem::path("elsewhere/new.bin"));
      break;
    case Standing::LinkToFolder:
    case Standing::Folder:
      EXPECT_FALSE(written);
      break;
    case Standing::Pipe:
    case Standing::LinkToPipe:
      EXPECT_EQ(written, streams);
      // A refused pipe must not have received a single byte, not merely have led to a failed
      // result.
      EXPECT_EQ(pipe->received(), streams ? kNew : std::vector<std::uint8_t>{});
      break;
    case Standing::Socket:
      EXPECT_EQ(written, streams);
      EXPECT_EQ(socket->received(), streams ? kNew : std::vector<std::uint8_t>{});
      break;
    case Standing::NullDevice:
      // The null device swallows what it is given, so only the result can be checked.
      EXPECT_EQ(written, streams);
      break;
    case Standing::FullDevice:
      // The bytes went into the device, which refused them.
      EXPECT_FALSE(written);
      break;
    case Standing::Dash:
      // Where streams are refused, "-" is a name like any other.
      EXPECT_TRUE(written);
      EXPECT_EQ(printed, streams ? kNew : std::vector<std::uint8_t>{});
      EXPECT_EQ(kindAt(name), streams ? NameKind::Nothing : NameKind::RegularFile);
      break;
  }
  // Only the two cases whose links end at target.bin may change it, and only after a successful
  // write. In the others it still holds 1, 2, 3.
  EXPECT_EQ(folder.readFile("elsewhere/target.bin"),
            written && (c.standing == Standing::LinkToFile || c.standing == Standing::LinkToLinkToFile) ? kNew : kOld);
  // The listing of elsewhere was compared in full above, so only the current folder still needs a
  // search for temporary names.
  for (const std::string& left : namesIn(".")) EXPECT_EQ(left.find(".part"), std::string::npos) << left;
}

// The quick way of an export's files makes a file only where nothing
// stands at the name, and leaves whatever stands there as it was, for the
// ordinary way to decide.
TEST_P(OutputStandingTest, AFileIsMadeWithoutALookOnlyWhereTheNameIsFree) {
  const StandingCase& c = GetParam();
  fixtures::GameFolder folder;
  const fixtures::InFolder in(folder.path());
  StandingMade made;
  if (const auto reason = makeStanding(c.standing, folder, made)) GTEST_SKIP() << *reason;
  const NameKind before = kindAt(made.name);
  const std::vector<std::string> namesBefore = namesIn(".");
  const std::vector<std::string> elsewhereBefore = namesIn("elsewhere");
  const auto here = OutputFolder::open(".", false);
  ASSERT_NE(here, nullptr);
  // A system with no quick way leaves every file to the ordinary way.
  if (!OutputFile::makeWhereFree(here, "probe.bin", kNew)) GTEST_SKIP() << "this system makes no file without a name";
  // The probe has shown that the quick way works here, so a later failure is down to the name.
  // Left in place, it would upset the comparison with namesBefore.
  std::filesystem::remove("probe.bin");

  const std::optional<PlacedFile> placed = OutputFile::makeWhereFree(here, made.name.string(), kNew);
  // Copied at once, because the checks below call into the file system and may change errno.
  const int failure = errno;

  EXPECT_EQ(namesIn("elsewhere"), elsewhereBefore);
  EXPECT_EQ(folder.readFile("elsewhere/target.bin"), kOld);
  // A dangling link counts as taken too: the name itself is in use, although nothing stands where
  // it leads.
  if (before != NameKind::Nothing) {
    EXPECT_FALSE(placed.has_value());
    EXPECT_EQ(failure, EEXIST);
    EXPECT_EQ(kindAt(made.name), before);
    EXPECT_EQ(namesIn("."), namesBefore);
    if (before == NameKind::RegularFile) {
      EXPECT_EQ(folder.readFile(made.name), kOld);
    }
    if (made.pipe) {
      EXPECT_EQ(made.pipe->received(), std::vector<std::uint8_t>{});
    }
    return;
  }
  // Reached for Nothing and for Dash. makeWhereFree is given no stream target, so "-" becomes a
  // file of that name.
  ASSERT_TRUE(placed.has_value());
  EXPECT_EQ(folder.readFile(made.name), kNew);
  EXPECT_EQ(placed->name, made.name.string());
  EXPECT_FALSE(placed->replaced);
  // Looks the name up again in the folder: the file found there must be the very one that was
  // reported as placed.
  EXPECT_EQ(here->fileAt(made.name.string()), placed->identity);
}

constexpr StandingCase standing(const char* name, Standing what, StreamTarget streams) { return {name, what, streams}; }

// The quick-way test does not look at the stream target, so rows that differ only in it repeat the
// same check there.
INSTANTIATE_TEST_SUITE_P(
    Names, OutputStandingTest,
    ::testing::Values(standing("Nothing", Standing::Nothing, StreamTarget::Refused),
                      standing("OldFile", Standing::OldFile, StreamTarget::Refused),
                      standing("LinkToFile", Standing::LinkToFile, StreamTarget::Refused),
                      standing("LinkToLinkToFile", Standing::LinkToLinkToFile, StreamTarget::Written),
                      standing("LinkToNothing", Standing::LinkToNothing, StreamTarget::Written),
                      standing("LinkToFolder", Standing::LinkToFolder, StreamTarget::Written),
                      standing("Folder", Standing::Folder, StreamTarget::Written),
                      standing("PipeWritten", Standing::Pipe, StreamTarget::Written),
                      standing("PipeRefused", Standing::Pipe, StreamTarget::Refused),
                      standing("LinkToPipeWritten", Standing::LinkToPipe, StreamTarget::Written),
                      standing("LinkToPipeRefused", Standing::LinkToPipe, StreamTarget::Refused),
                      standing("SocketWritten", Standing::Socket, StreamTarget::Written),
                      standing("SocketRefused", Standing::Socket, StreamTarget::Refused),
                      standing("NullDeviceWritten", Standing::NullDevice, StreamTarget::Written),
                      standing("NullDeviceRefused", Standing::NullDevice, StreamTarget::Refused),
                      standing("FullDeviceWrittenFails", Standing::FullDevice, StreamTarget::Written),
                      standing("DashIsStandardOutput", Standing::Dash, StreamTarget::Written),
                      standing("DashIsANameWhereStreamsAreRefused", Standing::Dash, StreamTarget::Refused)),
    [](const ::testing::TestParamInfo<StandingCase>& info) { return info.param.name; });

}  // namespace
}  // namespace qzgfx
