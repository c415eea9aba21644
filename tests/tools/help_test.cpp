/*
 * Runs the help of each program in-process and checks that it succeeds without error output, fits
 * the width, holds chosen lines and shows none of the parser's own wording. A HelpCase row
 * supplies the program as a function taking the arguments, the error stream and the output stream,
 * in that order, and the one test body runs once for every row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "mkdemo.h"
#include "replay.h"
#include "sprites.h"

namespace qzgfx {
namespace {

using Program = std::function<int(const std::vector<std::string>&, std::ostream&, std::ostream&)>;

struct HelpCase {
  // Ends the generated test's name, so GoogleTest needs it unique among the rows and free of
  // blanks and punctuation.
  const char* name;
  Program program;
  std::vector<std::string> arguments;
  std::vector<std::string> lines;  // lines the help holds, each whole
};

// GoogleTest finds this by its name and argument types and prints a row with it instead of as raw
// bytes.
void PrintTo(const HelpCase& row, std::ostream* out) { *out << row.name; }

const Program kSprites = [](const std::vector<std::string>& arguments, std::ostream& errors, std::ostream& output) {
  return runSprites(arguments, errors, output);
};

class PlainHelpTest : public ::testing::TestWithParam<HelpCase> {};

TEST_P(PlainHelpTest, TheHelpIsInPlainWordsWithinEightyColumns) {
  std::ostringstream output;
  std::ostringstream errors;
  EXPECT_EQ(GetParam().program(GetParam().arguments, errors, output), 0);
  EXPECT_EQ(errors.str(), "");
  const std::string help = output.str();
  std::istringstream lines(help);
  std::vector<std::string> all;
  for (std::string line; std::getline(lines, line);) {
    // At most 79 characters pass, so a full line stays clear of the last column of an 80-column
    // terminal.
    EXPECT_LT(line.size(), 80u) << line;
    all.push_back(line);
  }
  // Lines are compared whole, with their leading blanks and the gap between columns, so a shift in
  // the layout fails as much as a changed word.
  for (const std::string& wanted : GetParam().lines)
    EXPECT_NE(std::find(all.begin(), all.end(), wanted), all.end()) << wanted << " in\n" << help;
  // None of CLI11's own notes on types and rules.
  for (const char* note : {" TEXT ", ":INT", "UINT", "Excludes", "REQUIRED", "Positionals", "Print this help"})
    EXPECT_EQ(help.find(note), std::string::npos) << note << " in\n" << help;
}

INSTANTIATE_TEST_SUITE_P(
    Programs, PlainHelpTest,
    ::testing::Values(
        HelpCase{"Replay",
                 [](const std::vector<std::string>& arguments, std::ostream& errors, std::ostream& output) {
                   return runReplay(arguments, errors, output);
                 },
                 {"--help"},
                 {"  -h,--help             show this help and end",
                  "  --screen-palette FILE write the screen's 768 palette bytes"}},
        HelpCase{"Mkdemo", runMkdemo, {"--help"}, {"  DIR                   the folder to write (made if missing)"}},
        HelpCase{"Sprites",
                 kSprites,
                 {"--help"},
                 {"Commands:", "  import                build an archive from an export's manifest and its PNGs"}},
        HelpCase{"SpritesImport",
                 kSprites,
                 {"import", "--help"},
                 {"Usage: qzgfx-sprites import [OPTIONS] IN.json OUT.FLX",
                  "  --onto BASE.FLX       keep every entry the export does not hold as this"}},
        HelpCase{"SpritesSheet",
                 kSprites,
                 {"sheet", "-h"},
                 {"  --scale N             draw every frame N times larger (default: 1)"}}),
    [](const ::testing::TestParamInfo<HelpCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qzgfx
