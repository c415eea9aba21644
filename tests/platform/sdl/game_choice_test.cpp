/*
 * Checks how the settings folder follows from the environment and that a remembered game folder is
 * read back. Each test holds Variable objects that set or clear what it depends on and put the old
 * state back when they go.
 */
#include "platform/sdl/game_choice.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "support/child_process.h"
#include "support/game_folder.h"

namespace qzgfx {
namespace {

// Sets an environment variable for the while it lives, or takes it away.
class Variable {
 public:
  Variable(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied before the change, since getenv's pointer may not survive it. Only
    // the pointer to the name is kept, so the name must outlive the object.
    if (const char* old = ::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  Variable(const Variable&) = delete;
  Variable& operator=(const Variable&) = delete;
  ~Variable() {
    // A variable that was not set before is removed again, which is not the same as leaving it
    // empty.
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

struct SettingsCase {
  const char* name;
  // No value means the variable is unset for the row.
  std::optional<std::string> configHome;
  std::optional<std::string> home;
  const char* folder;  // where the settings are kept
};

void PrintTo(const SettingsCase& row, std::ostream* out) { *out << row.name; }

class SettingsFolderTest : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsFolderTest, TheSettingsAreKeptWhereTheDesktopKeepsThem) {
  // Both are set or cleared for every row, so the environment the tests are started in cannot
  // decide the result.
  const Variable configHome("XDG_CONFIG_HOME", GetParam().configHome);
  const Variable home("HOME", GetParam().home);
  EXPECT_EQ(settingsFolder(), std::filesystem::path(GetParam().folder));
}

INSTANTIATE_TEST_SUITE_P(
    Places, SettingsFolderTest,
    ::testing::Values(SettingsCase{"ConfigHome", "/cfg", "/home/me", "/cfg/qzgfx"},
                      SettingsCase{"HomeWithoutConfigHome", std::nullopt, "/home/me", "/home/me/.config/qzgfx"},
                      // A relative XDG_CONFIG_HOME is to be passed over.
                      SettingsCase{"RelativeConfigHome", "cfg", "/home/me", "/home/me/.config/qzgfx"},
                      SettingsCase{"Neither", std::nullopt, std::nullopt, ""}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });

TEST(RememberedGameTest, TheFolderRememberedIsReadBackAndNothingBeforeThat) {
  const fixtures::GameFolder scratch;
  const Variable configHome("XDG_CONFIG_HOME", (scratch.path() / "config").string());
  EXPECT_EQ(rememberedGameFolder(), std::filesystem::path());
  // A space and a two-byte UTF-8 letter show that the path is kept byte for byte.
  const std::filesystem::path game = scratch.path() / "games/Q Z \xc3\xa9";
  ASSERT_TRUE(rememberGameFolder(game));
  EXPECT_EQ(rememberedGameFolder(), game);
  // The file ends in a newline that is not part of the path read back above.
  EXPECT_EQ(fixtures::readText(scratch.path() / "config/qzgfx/game-folder"), game.string() + "\n");
  // A second call replaces the folder remembered before.
  ASSERT_TRUE(rememberGameFolder(scratch.path()));
  EXPECT_EQ(rememberedGameFolder(), scratch.path());
}

}  // namespace
}  // namespace qzgfx
