#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

namespace qzgfx {

// The name that stands for standard output where a command-line tool writes
// one file.
inline constexpr std::string_view kStandardOutputName = "-";

// The status of a program that ends on an argument it does not understand.
inline constexpr int kUsageError = 2;

// The programs' own name and version line, as --version prints it.
std::string versionLine(const std::string& program);

// An output's name as the programs' messages give it: "-" is standard output.
std::string outputName(const std::string& path);

// Reads a program's arguments (its name left out) with app, which should have
// been given --help (CLI11 adds it) and --version. Returns the status to end
// with when the program should not go on: 0 after --help or --version, whose
// text goes to output, and kUsageError after an argument that does not fit,
// with the reason and the usage on errors.
std::optional<int> parseCommandLine(CLI::App& app, const std::vector<std::string>& arguments, std::ostream& output,
                                    std::ostream& errors);

}  // namespace qzgfx
