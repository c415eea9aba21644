#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace qzgfx::fixtures {

// Things that are not regular files, made at a name in a test's folder at
// test time, that keep what a program writes into them for the test to read.

// A named pipe whose reading end is open, with room for a megabyte, so that a
// writer in the test's own process neither waits nor fails; not made on a
// file system that has no such pipes.
class PipeAtName {
 public:
  explicit PipeAtName(const std::filesystem::path& path);
  PipeAtName(const PipeAtName&) = delete;
  PipeAtName& operator=(const PipeAtName&) = delete;
  ~PipeAtName();

  bool made() const { return reader_ >= 0; }
  // Everything written since the last call.
  std::vector<std::uint8_t> received() const;

 private:
  int reader_ = -1;
};

// A listening local socket; what the first program to connect writes.
class SocketAtName {
 public:
  explicit SocketAtName(const std::filesystem::path& path);
  SocketAtName(const SocketAtName&) = delete;
  SocketAtName& operator=(const SocketAtName&) = delete;
  ~SocketAtName();

  bool made() const { return listener_ >= 0; }
  // What the connected writer sent until it closed; empty when none connected.
  std::vector<std::uint8_t> received();

 private:
  int listener_ = -1;
};

// A character device node of the system's own kind, made with mknod (so only
// where the test runs as root, on a file system that has devices): the null
// device, which takes every write and keeps nothing, or the full device,
// which refuses every write as a full disk does, so that what a program does
// with a device shows in its success.
enum class DeviceKind { Null = 0, Full = 1 };
bool makeDevice(const std::filesystem::path& path, DeviceKind kind);

// Standard output sent into a file while it lives, so that what a program
// writes there can be read.
class CapturedStandardOutput {
 public:
  CapturedStandardOutput();
  CapturedStandardOutput(const CapturedStandardOutput&) = delete;
  CapturedStandardOutput& operator=(const CapturedStandardOutput&) = delete;
  ~CapturedStandardOutput();

  // Whether what the program writes to standard output arrives here.
  bool capturing() const { return capturing_; }
  // Everything written so far; standard output is the test's own again after it.
  std::vector<std::uint8_t> finish();

 private:
  int saved_ = -1;
  int capture_ = -1;
  bool capturing_ = false;
};

// The kind of what stands at a name, without following a link.
enum class NameKind { Nothing = 0, RegularFile = 1, Link = 2, Folder = 3, Pipe = 4, Socket = 5, Device = 6 };
NameKind kindAt(const std::filesystem::path& path);

}  // namespace qzgfx::fixtures
