#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qzgfx::fuzz {

// An input of the import target: a manifest and the pictures it names, in
// one file. The manifest comes first; each picture follows a marker line
// and is the file "0.png", "1.png" and so on beside the manifest.
struct ImportInput {
  std::string manifest;
  std::vector<std::vector<std::uint8_t>> pictures;
};

ImportInput splitImportInput(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> joinImportInput(const ImportInput& input);

// The name under which the picture at a place of the input is written.
std::string pictureFileName(std::size_t place);

}  // namespace qzgfx::fuzz
