/*
 * Checks how command-line arguments become the viewer's settings, by calling the parser directly
 * with string streams in place of the two outputs. The parsing tests go through readArguments,
 * which keeps the settings, the normal output and the error text of one run together so that they
 * can be checked against each other. Relative paths depend on the process's current folder, so the
 * tests concerned with folders note it first, and the one that changes it puts it back.
 */
#include "platform/sdl/viewer_arguments.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/sdl/private/window_layout.h"

namespace qzgfx {
namespace {

// The exit status inside read is empty when the viewer should go on to start, 0 after help or
// version text and 2 for rejected arguments.
struct ArgumentsRun {
  ViewerArguments read;
  std::string output;
  std::string errors;
};

ArgumentsRun readArguments(const std::vector<std::string>& arguments) {
  std::ostringstream output;
  std::ostringstream errors;
  ViewerArguments read = readViewerArguments(arguments, output, errors);
  return {read, output.str(), errors.str()};
}

TEST(ViewerArgumentsTest, NoArgumentsStartTheViewerHereAtTheSizeThatFits) {
  const ArgumentsRun run = readArguments({});
  EXPECT_FALSE(run.read.exitStatus);
  EXPECT_FALSE(run.read.gameFolder);
  EXPECT_FALSE(run.read.window.scale);
  EXPECT_FALSE(run.read.window.fullscreen);
  EXPECT_FALSE(run.read.window.monitorShape);
  // Joining the two texts lets one comparison show that both are empty.
  EXPECT_EQ(run.output + run.errors, "");
}

TEST(ViewerArgumentsTest, TheGameFolderAndTheWindowsShapeAreTaken) {
  const ArgumentsRun run = readArguments({"games/QZ", "--scale", "2", "--fullscreen"});
  EXPECT_FALSE(run.read.exitStatus) << run.errors;
  EXPECT_EQ(run.read.gameFolder, std::filesystem::path("games/QZ"));
  EXPECT_EQ(run.read.window.scale, 2);
  EXPECT_TRUE(run.read.window.fullscreen);

  // This needs a run of its own because --aspect together with --scale is rejected.
  const ArgumentsRun aspect = readArguments({"--aspect"});
  EXPECT_FALSE(aspect.read.exitStatus) << aspect.errors;
  EXPECT_TRUE(aspect.read.window.monitorShape);
  EXPECT_FALSE(aspect.read.gameFolder);
}

TEST(ViewerArgumentsTest, HelpSaysItOpensAWindowAndVersionIsWritten) {
  for (const std::string help : {"--help", "-h"}) {
    const ArgumentsRun run = readArguments({help});
    EXPECT_EQ(run.read.exitStatus, 0);
    EXPECT_NE(run.output.find("Usage: qzgfx"), std::string::npos);
    EXPECT_NE(run.output.find("opens a window"), std::string::npos) << run.output;
    // Here npos is the wanted result: the phrase must be absent from this help text.
    EXPECT_EQ(run.output.find("Full-screen viewer"), std::string::npos) << run.output;
    for (const std::string option : {"GAME_DIR", "--scale", "--fullscreen", "--aspect"})
      EXPECT_NE(run.output.find(option), std::string::npos) << option;
    EXPECT_EQ(run.errors, "");
  }
  const ArgumentsRun version = readArguments({"--version"});
  EXPECT_EQ(version.read.exitStatus, 0);
  EXPECT_EQ(version.output, "qzgfx 1.0\n");
}

TEST(ViewerArgumentsTest, ArgumentsThatDoNotFitShowTheUsageOnStandardError) {
  // Taken from the limit itself, so the case stays just out of range if the limit changes; the 0
  // below covers the other end.
  const std::string tooLarge = std::to_string(sdl::kLargestScale + 1);
  // In order: an unknown option, a second folder, a scale below and above the range, one that is
  // no number, one with no value, and two options that exclude each other.
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"--windowed"},
                                             {"one", "two"},
                                             {"--scale", "0"},
                                             {"--scale", tooLarge},
                                             {"--scale", "x"},
                                             {"--scale"},
                                             {"--scale", "2", "--aspect"}}) {
    const ArgumentsRun run = readArguments(arguments);
    EXPECT_EQ(run.read.exitStatus, 2) << arguments.front();
    EXPECT_EQ(run.output, "");
    EXPECT_TRUE(run.errors.starts_with("qzgfx: ")) << run.errors;
    EXPECT_NE(run.errors.find("Usage: qzgfx"), std::string::npos);
  }
}

TEST(ViewerArgumentsTest, GivenGameFilesAreFoundFromWhereTheViewerWasStarted) {
  const std::filesystem::path here = std::filesystem::current_path();
  // The path is relative, so the file lands in the current folder. The braces around the stream
  // close it, which writes the contents out before the arguments are read.
  const std::filesystem::path given = "given-shapes.flx";
  { std::ofstream(given) << "archive"; }
  const ArgumentsRun run = readArguments({"games/QZ", "--shapes", given.string()});
  EXPECT_FALSE(run.read.exitStatus) << run.errors;
  // Still found once the viewer has entered the game's folder.
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  // The lookup goes by the game's own name for the archive and gives the full path of the
  // replacement. A path kept as given would now be looked for in the temporary folder.
  EXPECT_EQ(run.read.files.find("STATIC\\QZSHAPES.FLX"), here / given);
  // An archive for which no option was given has no replacement.
  EXPECT_FALSE(run.read.files.find("STATIC\\QZGUMPS.FLX"));
  // The folder is restored before the removal because the path to remove is relative, and later
  // tests in this process share the current folder.
  std::filesystem::current_path(here);
  std::filesystem::remove(given);

  // A file that does not exist is refused while the arguments are read, with the option named in
  // the message.
  const ArgumentsRun missing = readArguments({"--fonts", "no-such.flx"});
  EXPECT_EQ(missing.read.exitStatus, 2);
  EXPECT_NE(missing.errors.find("--fonts: File does not exist: no-such.flx"), std::string::npos) << missing.errors;
}

TEST(ViewerArgumentsTest, AGameFolderThatCannotBeEnteredIsNamedInOneLine) {
  const std::filesystem::path here = std::filesystem::current_path();
  std::ostringstream errors;
  EXPECT_FALSE(enterGameFolder("no/such/folder", errors));
  // The part after the last colon is the system's own wording for a missing path, so this
  // comparison depends on the platform's error text.
  EXPECT_EQ(errors.str(), "qzgfx: cannot start in no/such/folder: No such file or directory\n");
  // A failed attempt must leave the process in the folder where it was.
  EXPECT_EQ(std::filesystem::current_path(), here);
}

}  // namespace
}  // namespace qzgfx
