/*
 * Captures a program's standard output by sending it to a temporary file, which is read back and
 * removed once the wait is over.
 */
#include "support/child_process.h"

#include <fstream>
#include <iterator>

#include "support/game_folder.h"

namespace qzgfx::fixtures {

std::optional<std::string> outputOf(const Command& command, std::chrono::milliseconds limit) {
  const std::filesystem::path file = temporaryName("qzgfx-output-");
  Command toFile = command;
  toFile.outputs[1] = file;
  // The temporary ChildProcess dies at the end of this statement, so a program still running past
  // the limit is killed before its file is read.
  const std::optional<int> status = ChildProcess(toFile).exitStatus(limit);
  std::string output = readText(file);
  std::error_code error;
  std::filesystem::remove(file, error);
  // An empty status also differs from 0, so a timeout gives nothing too.
  if (status != 0) return std::nullopt;
  return output;
}

std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace qzgfx::fixtures
