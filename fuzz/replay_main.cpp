// Runs a fuzz target once on each file named, and on every file of each
// folder named (in name order), as the builds without libFuzzer test the
// seeds and the inputs that once made a target fail. A target that finds a
// fault aborts, so the exit status tells.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "fuzz_target.h"

namespace {

std::vector<std::filesystem::path> inputsIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> inputs;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file()) inputs.push_back(entry.path());
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: " << argv[0] << " FILE_OR_FOLDER...\n";
    return 2;
  }
  for (int arg = 1; arg < argc; ++arg) {
    const std::filesystem::path named = argv[arg];
    if (!std::filesystem::exists(named)) {
      std::cerr << named.string() << ": not found\n";
      return 2;
    }
    const auto inputs = std::filesystem::is_directory(named) ? inputsIn(named) : std::vector{named};
    // A folder without inputs would test nothing.
    if (inputs.empty()) {
      std::cerr << named.string() << ": no inputs\n";
      return 2;
    }
    for (const auto& input : inputs) {
      std::cerr << "running " << input.string() << "\n";
      std::ifstream in(input, std::ios::binary);
      const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::cerr << inputs.size() << " inputs of " << named.string() << " ran clean\n";
  }
  return 0;
}
