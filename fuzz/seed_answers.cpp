/*
 * Supplies the starting inputs for the prompt target: a fixed table of typed lines, each turned
 * into a seed holding just its characters. The target reads a line both as a number and as a text
 * item, so the table mixes number forms, blanks, quotes and commas.
 */
#include <string_view>

#include "seeds.h"

namespace qzgfx::fuzz {

std::vector<Seed> promptAnswerSeeds() {
  // Some lines sit at the edges of number ranges: the answer is a 16-bit signed number, so -32769
  // is one below its lowest value, -32768, and 1E999 is more than a double can hold. Others, such
  // as 5..5 and 1-2, break off being a number midway.
  constexpr std::string_view kLines[] = {"12",
                                         "3.5",
                                         "-2.5",
                                         "+7",
                                         "&H1F",
                                         "&o17",
                                         "&17",
                                         "&18",
                                         "&HFFFF",
                                         "1E3",
                                         "1D2",
                                         "2E+1",
                                         " 1 2 ",
                                         "\t3\n",
                                         "abc",
                                         "",
                                         "-",
                                         ".",
                                         "99999",
                                         "32767.5",
                                         "-32769",
                                         "12abc",
                                         "1.5E-1",
                                         "1E999",
                                         "1E-999",
                                         "5..5",
                                         "1-2",
                                         "    ",
                                         "  12  ",
                                         "two words",
                                         "PIC",
                                         "\"  a, b  \"",
                                         "\"open",
                                         "\"\"",
                                         "a,b",
                                         "a ,",
                                         "  \"quoted\" ",
                                         "\"x\" y",
                                         "\"x\",",
                                         "a\"b",
                                         ",",
                                         "\"&H7fff\"",
                                         "-0.5",
                                         "0.49999",
                                         "&O",
                                         "&h-1"};
  std::vector<Seed> seeds;
  int number = 0;
  // Seeds are named by position, from line-0 for 12 and line-1 for 3.5. A line inserted in the
  // middle renames all those after it, while one added at the end leaves the names as they are.
  for (const std::string_view line : kLines)
    seeds.push_back({"line-" + std::to_string(number++), {line.begin(), line.end()}});
  return seeds;
}

}  // namespace qzgfx::fuzz
