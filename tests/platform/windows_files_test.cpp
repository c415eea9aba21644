// The output rule and the working file in their Windows form: what stands at
// an output's name on Windows (reparse points, devices such as NUL, named
// pipes, read-only files and files that other programs hold open), and
// programs that take turns with a working file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/input_file.h"
#include "platform/output_file.h"
#include "platform/working_file.h"
#include "support/export_support.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

using fixtures::namesIn;

const std::vector<std::uint8_t> kOld{1, 2, 3};
const std::vector<std::uint8_t> kNew{'a', '\n', 'b', '\r', '\n', 0, 0xFF};

// A handle of the test's own, closed when it goes.
class Held {
 public:
  explicit Held(HANDLE handle) : handle_(handle) {}
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    if (valid()) ::CloseHandle(handle_);
  }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// The file held open by another program: one that lets nobody else at it
// (an editor that locks what it edits), or a reader that lets others write,
// rename and remove it. Windows replaces neither while it is open.
HANDLE holdOpen(const std::filesystem::path& path, DWORD sharing) {
  return ::CreateFileW(path.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A named pipe of the test's own, with room for what the test writes, so
// that a writer in the test's own process does not wait for the reader.
class NamedPipe {
 public:
  NamedPipe()
      : name_(L"\\\\.\\pipe\\qzgfx-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
              std::to_wstring(++pipesMade)),
        server_(::CreateNamedPipeW(name_.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 1 << 20, 0,
                                   nullptr)) {}
  bool made() const { return server_.valid(); }
  std::filesystem::path path() const { return name_; }
  std::vector<std::uint8_t> received() const {
    std::vector<std::uint8_t> bytes(64);
    DWORD got = 0;
    if (::ReadFile(server_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) == 0) return {};
    bytes.resize(got);
    return bytes;
  }

 private:
  static inline int pipesMade = 0;
  std::wstring name_;
  Held server_;
};

// A symbolic link, where the system lets the test make one (Windows asks
// for developer mode or an administrator).
bool makeLink(const std::filesystem::path& link, const std::filesystem::path& target) {
  constexpr DWORD kAllowUnprivileged = 0x2;
  if (::CreateSymbolicLinkW(link.c_str(), target.c_str(), kAllowUnprivileged) == 0) return false;
  const DWORD attributes = ::GetFileAttributesW(link.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

enum class Standing {
  Nothing = 0,
  OldFile = 1,
  ReadOnlyFile = 2,
  Folder = 3,
  NullDevice = 4,
  NullDeviceWithExtension = 5,
  Pipe = 6,
  LinkToFile = 7,
  LinkToFolder = 8,
  LockedFile = 9,
  SharedFile = 10,
};

// Where the bytes are to be found when the write succeeds.
enum class Lands { Nowhere = 0, AtTheName = 1, InTheLinkedFile = 2, InThePipe = 3, IntoTheDevice = 4 };

struct StandingCase {
  const char* name;
  Standing standing;
  StreamTarget streams;
  Lands lands;
};

void PrintTo(const StandingCase& c, std::ostream* out) { *out << c.name; }

class WindowsOutputTest : public ::testing::TestWithParam<StandingCase> {};

// For each thing at the name: whether the write succeeds, where the bytes
// went, and that what stood there stays as it was where it was not
// replaced. No temporary file is ever left.
TEST_P(WindowsOutputTest, WhatStandsAtTheNameDecidesWhereTheBytesGo) {
  const StandingCase& c = GetParam();
  fixtures::GameFolder folder;
  std::filesystem::path name = folder.path() / "out.bin";
  std::optional<Held> held;
  std::optional<NamedPipe> pipe;
  switch (c.standing) {
    case Standing::Nothing:
      break;
    case Standing::OldFile:
      folder.writeFile("out.bin", kOld);
      break;
    case Standing::ReadOnlyFile:
      folder.writeFile("out.bin", kOld);
      ASSERT_NE(::SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_READONLY), 0);
      break;
    case Standing::Folder:
      std::filesystem::create_directory(name);
      break;
    case Standing::NullDevice:
      name = "NUL";
      break;
    case Standing::NullDeviceWithExtension:
      // Before Windows 11 a device's name is the device whatever follows its dot.
      name = folder.path() / "nul.bmp";
      if (std::filesystem::exists(name)) GTEST_SKIP() << "this system names no device nul.bmp";
      break;
    case Standing::Pipe:
      pipe.emplace();
      ASSERT_TRUE(pipe->made());
      name = pipe->path();
      break;
    case Standing::LinkToFile:
      folder.writeFile("elsewhere/target.bin", kOld);
      if (!makeLink(name, folder.path() / "elsewhere" / "target.bin")) GTEST_SKIP() << "no symbolic links here";
      break;
    case Standing::LinkToFolder:
      std::filesystem::create_directory(folder.path() / "elsewhere");
      if (!makeLink(name, folder.path() / "elsewhere")) GTEST_SKIP() << "no symbolic links here";
      break;
    case Standing::LockedFile:
      folder.writeFile("out.bin", kOld);
      held.emplace(holdOpen(name, 0));
      ASSERT_TRUE(held->valid());
      break;
    case Standing::SharedFile:
      folder.writeFile("out.bin", kOld);
      held.emplace(holdOpen(name, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));
      ASSERT_TRUE(held->valid());
      break;
  }
  const std::vector<std::string> namesBefore = namesIn(folder.path());

  const bool written = writeWholeFile(name, kNew, c.streams);

  EXPECT_EQ(written, c.lands != Lands::Nowhere);
  held.reset();
  switch (c.lands) {
    case Lands::AtTheName:
      EXPECT_EQ(folder.readFile("out.bin"), kNew);
      break;
    case Lands::InTheLinkedFile:
      EXPECT_EQ(folder.readFile("elsewhere/target.bin"), kNew);
      EXPECT_NE(::GetFileAttributesW(name.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0U);
      EXPECT_EQ(namesIn(folder.path() / "elsewhere"), std::vector<std::string>{"target.bin"});
      break;
    case Lands::InThePipe:
      EXPECT_EQ(pipe->received(), kNew);
      break;
    case Lands::IntoTheDevice:
      break;
    case Lands::Nowhere:
      if (c.standing == Standing::OldFile || c.standing == Standing::ReadOnlyFile ||
          c.standing == Standing::LockedFile || c.standing == Standing::SharedFile) {
        EXPECT_EQ(folder.readFile("out.bin"), kOld);
      }
      if (c.standing == Standing::Folder) {
        EXPECT_TRUE(std::filesystem::is_directory(name));
      }
      break;
  }
  if (c.standing == Standing::ReadOnlyFile) ::SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL);
  const std::vector<std::string> namesAfter = namesIn(folder.path());
  if (c.standing == Standing::Nothing && written) {
    EXPECT_EQ(namesAfter, (std::vector<std::string>{"STATIC", "out.bin"}));
  } else {
    EXPECT_EQ(namesAfter, namesBefore);
  }
}

StandingCase standing(const char* name, Standing standing, StreamTarget streams, Lands lands) {
  return {name, standing, streams, lands};
}

constexpr StreamTarget kWritten = StreamTarget::Written;
constexpr StreamTarget kRefused = StreamTarget::Refused;

INSTANTIATE_TEST_SUITE_P(
    Standings, WindowsOutputTest,
    ::testing::Values(standing("NothingWritten", Standing::Nothing, kWritten, Lands::AtTheName),
                      standing("NothingRefused", Standing::Nothing, kRefused, Lands::AtTheName),
                      standing("OldFileReplaced", Standing::OldFile, kRefused, Lands::AtTheName),
                      standing("ReadOnlyFileStays", Standing::ReadOnlyFile, kWritten, Lands::Nowhere),
                      standing("FolderStays", Standing::Folder, kWritten, Lands::Nowhere),
                      standing("NullDeviceWritten", Standing::NullDevice, kWritten, Lands::IntoTheDevice),
                      standing("NullDeviceRefused", Standing::NullDevice, kRefused, Lands::Nowhere),
                      standing("NullDeviceWithExtensionRefused", Standing::NullDeviceWithExtension, kRefused,
                               Lands::Nowhere),
                      standing("PipeWritten", Standing::Pipe, kWritten, Lands::InThePipe),
                      standing("PipeRefused", Standing::Pipe, kRefused, Lands::Nowhere),
                      standing("LinkToFileReplacesTheFile", Standing::LinkToFile, kRefused, Lands::InTheLinkedFile),
                      standing("LinkToFolderStays", Standing::LinkToFolder, kWritten, Lands::Nowhere),
                      standing("FileLockedByAnotherProgramStays", Standing::LockedFile, kWritten, Lands::Nowhere),
                      standing("FileReadByAnotherProgramStays", Standing::SharedFile, kRefused, Lands::Nowhere)),
    [](const ::testing::TestParamInfo<StandingCase>& info) { return info.param.name; });

// "-" is standard output, written byte for byte: no line end gains a
// carriage return, as the C library's text mode would give it.
TEST(WindowsOutputTest, StandardOutputTakesTheBytesAsTheyAre) {
  fixtures::GameFolder folder;
  const auto captured = folder.path() / "captured.bin";
  std::fflush(stdout);
  const int saved = ::_dup(1);
  const int capture = ::_wopen(captured.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0600);
  ASSERT_GE(capture, 0);
  ASSERT_EQ(::_dup2(capture, 1), 0);
  ::_close(capture);
  const bool written = writeWholeFile(std::filesystem::path(kStandardOutputName), kNew, StreamTarget::Written);
  ::_dup2(saved, 1);
  ::_close(saved);
  EXPECT_TRUE(written);
  EXPECT_EQ(folder.readFile("captured.bin"), kNew);
}

// The working file is read back while it is locked: the lock keeps other
// programs from taking their turn, not from reading.
TEST(WindowsWorkingFileTest, IsReadWhileLockedAndRemovedWhenDone) {
  fixtures::GameFolder folder;
  const auto path = folder.path() / "work.tmp";
  WorkingFile file;
  ASSERT_TRUE(file.open(path, true));
  ASSERT_TRUE(file.overwrite({kOld, std::vector<std::uint8_t>{4}}));
  EXPECT_EQ(readWholeFile(path), (std::vector<std::uint8_t>{1, 2, 3, 4}));
  file.remove();
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"STATIC"});
}

// A second program waits for the first to let go, then finds the file the
// first removed gone, and makes its own; a link is never written through.
TEST(WindowsWorkingFileTest, TwoUsersOfOneNameTakeTurnsAndALinkStays) {
  fixtures::GameFolder folder;
  const auto path = folder.path() / "work.tmp";
  WorkingFile first;
  ASSERT_TRUE(first.open(path, true));
  ASSERT_TRUE(first.overwrite({std::vector<std::uint8_t>{1}}));
  std::atomic<bool> secondHasIt{false};
  std::vector<std::uint8_t> secondSaw;
  std::thread second([&] {
    WorkingFile file;
    if (!file.open(path, true)) return;
    secondHasIt = true;
    secondSaw = readWholeFile(path).value_or(std::vector<std::uint8_t>{});
    file.overwrite({std::vector<std::uint8_t>{2, 2}});
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(secondHasIt);
  first.remove();
  second.join();
  EXPECT_TRUE(secondHasIt);
  EXPECT_TRUE(secondSaw.empty());
  EXPECT_EQ(folder.readFile("work.tmp"), (std::vector<std::uint8_t>{2, 2}));

  folder.writeFile("precious.txt", kOld);
  if (makeLink(folder.path() / "link.tmp", folder.path() / "precious.txt")) {
    WorkingFile linked;
    EXPECT_FALSE(linked.open(folder.path() / "link.tmp", true));
    EXPECT_EQ(folder.readFile("precious.txt"), kOld);
  }
  WorkingFile device;
  EXPECT_FALSE(device.open("NUL", true));
}

}  // namespace
}  // namespace qzgfx
