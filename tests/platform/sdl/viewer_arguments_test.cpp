#include "platform/sdl/viewer_arguments.h"

#include <gtest/gtest.h>

#include <sstream>

namespace qzgfx {
namespace {

struct ArgumentsRun {
  std::optional<int> status;
  std::string output;
  std::string errors;
};

ArgumentsRun readArguments(const std::vector<std::string>& arguments) {
  std::ostringstream output;
  std::ostringstream errors;
  const std::optional<int> status = readViewerArguments(arguments, output, errors);
  return {status, output.str(), errors.str()};
}

TEST(ViewerArgumentsTest, NoArgumentsStartTheViewer) {
  const ArgumentsRun run = readArguments({});
  EXPECT_FALSE(run.status);
  EXPECT_EQ(run.output + run.errors, "");
}

TEST(ViewerArgumentsTest, HelpAndVersionAreWrittenAndTheViewerDoesNotStart) {
  for (const std::string help : {"--help", "-h"}) {
    const ArgumentsRun run = readArguments({help});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("Usage: qzgfx"), std::string::npos);
    EXPECT_EQ(run.errors, "");
  }
  const ArgumentsRun version = readArguments({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, "qzgfx 1.0\n");
}

TEST(ViewerArgumentsTest, AnyOtherArgumentShowsTheUsageOnStandardError) {
  for (const std::string argument : {"--fullscreen", "STATIC", "-"}) {
    const ArgumentsRun run = readArguments({argument});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_NE(run.errors.find(argument), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("Usage: qzgfx"), std::string::npos);
  }
}

}  // namespace
}  // namespace qzgfx
