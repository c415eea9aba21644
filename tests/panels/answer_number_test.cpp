/*
 * Checks readAnswerNumber against a table of typed answers and the 16-bit numbers they must give,
 * covering signs, fractions, exponents, hexadecimal and octal forms, blanks and text that is no
 * number.
 */
#include "panels/answer_number.h"

#include <gtest/gtest.h>

#include <string>

namespace qzgfx {
namespace {

struct NumberCase {
  std::string answer;
  std::int16_t number;
};

// The quotes keep blank, tabbed and empty answers visible in failure messages.
void PrintTo(const NumberCase& c, std::ostream* out) { *out << '"' << c.answer << '"'; }

class AnswerNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(AnswerNumberTest, ReadsTheNumberAsTyped) { EXPECT_EQ(readAnswerNumber(GetParam().answer), GetParam().number); }

// Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4. The range is checked after
// rounding, so 32767.4 fits while 32767.5 gives -32768, as &HFFFF does. Reading stops at the first
// character that cannot continue the number: &18 is octal 1.
INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerNumberTest,
    ::testing::Values(NumberCase{"12", 12}, NumberCase{"3.5", 4}, NumberCase{"2.5", 2}, NumberCase{"-2.5", -2},
                      NumberCase{"4.5", 4}, NumberCase{"2.51", 3}, NumberCase{"-1", -1}, NumberCase{"+7", 7},
                      NumberCase{"&H1F", 31}, NumberCase{"&h1f", 31}, NumberCase{"&o17", 15}, NumberCase{"&17", 15},
                      NumberCase{"&18", 1}, NumberCase{"&H", 0}, NumberCase{"&HFFFF", -32768}, NumberCase{"1E3", 1000},
                      NumberCase{"1D2", 100}, NumberCase{"1e", 1}, NumberCase{"2E+1", 20}, NumberCase{" 1 2 ", 12},
                      NumberCase{"\t3\n", 3}, NumberCase{"abc", 0}, NumberCase{"", 0}, NumberCase{"-", 0},
                      NumberCase{".", 0}, NumberCase{"99999", -32768}, NumberCase{"32767", 32767},
                      NumberCase{"32767.4", 32767}, NumberCase{"32767.5", -32768}, NumberCase{"-32768", -32768},
                      NumberCase{"-32769", -32768}, NumberCase{"12abc", 12}, NumberCase{".5", 0}, NumberCase{"1.5", 2},
                      NumberCase{"1.5E-1", 0}, NumberCase{"1E999", -32768}, NumberCase{"1E-999", 0},
                      NumberCase{"5..5", 5}, NumberCase{"1-2", 1}));

}  // namespace
}  // namespace qzgfx
