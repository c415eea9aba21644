#include "platform/web/saved_file_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qzgfx::web {
namespace {

struct SavedName {
  const char* typed;
  std::optional<std::string> offered;
};

class SavedFileNameTest : public ::testing::TestWithParam<SavedName> {};

// The viewer saves under the name typed, in the folder it runs in; the page
// offers each file below that folder under its path there, and none other.
TEST_P(SavedFileNameTest, IsThePathBelowTheGamesFolder) {
  EXPECT_EQ(savedFileName("/game", GetParam().typed), GetParam().offered);
}

INSTANTIATE_TEST_SUITE_P(Names, SavedFileNameTest,
                         ::testing::Values(SavedName{"SHOT.BMP", "SHOT.BMP"}, SavedName{"STATIC/A.BMP", "STATIC/A.BMP"},
                                           SavedName{"./STATIC/../B.BMP", "B.BMP"}, SavedName{"/game/C.BMP", "C.BMP"},
                                           SavedName{"/game/sub/../D.BMP", "D.BMP"},
                                           SavedName{"../E.BMP", std::nullopt},
                                           SavedName{"STATIC/../../F.BMP", std::nullopt},
                                           SavedName{"/tmp/G.BMP", std::nullopt},
                                           SavedName{"/gamer/H.BMP", std::nullopt}));

}  // namespace
}  // namespace qzgfx::web
