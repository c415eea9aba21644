/*
 * Runs the viewer's saves and the replay, sprites and mkdemo tools inside the test process, and
 * checks where their output goes when something already stands at its name. A table of outputs
 * hides each program behind one function, and crossing it with the kinds of thing that may stand
 * there gives the cases of a single test. That test first runs the program where nothing stands,
 * keeps those bytes as the reference, then repeats the run in a second folder made the same way
 * with the old file, link, pipe or device in place, or with "-" as the name.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "mkdemo.h"
#include "replay.h"
#include "sprites.h"
#include "support/export_support.h"
#include "support/game_folder.h"
#include "support/streams_at_names.h"

namespace qzgfx {
namespace {

using fixtures::GameFolder;
using fixtures::InFolder;
using fixtures::NameKind;

// What a program said when it wrote one output.
struct Written {
  bool succeeded = false;
  // The viewer's status row or a tool's error text, depending on the program.
  std::string said;
};

// One output of one program: the name it is written to in a game folder
// (relative to it, or "-"), and the run that writes it.
struct ProgramOutput {
  const char* name;
  std::string fileName;
  // Takes the folder and the name to write to. Some outputs have a name the run itself decides and
  // ignore the second argument.
  std::function<Written(GameFolder&, const std::string&)> write;
  // The viewer's saves refuse what is not a regular file; the tools write into it.
  bool streamsRefused = false;
  // False where the run ignores the name it is given, since "-" could not reach the program; such
  // an output gets no case for standard output.
  bool writesToStandardOutput = true;
};

Written viewerRun(GameFolder& folder, const KeyScript& keys) {
  const auto run = fixtures::runViewerIn(folder, keys);
  const std::vector<std::string>& tones = run.platform->soundLog();
  // The viewer gives no result of its own for a save, so success is read from the last entry of
  // its sound log. The test for an empty log comes first because back() may not be called on an
  // empty vector.
  return {!tones.empty() && tones.back() == "37 1", run.trimmedText(24)};
}

template <typename Run>
Written toolRun(GameFolder& folder, Run run) {
  // Has to live until the run is over: the arguments, such as screen.png or demo, are relative to
  // the game folder.
  const InFolder in(folder.path());
  std::ostringstream errors;
  // Not looked at afterwards. What a tool writes for "-" goes to the process's real standard
  // output, which the test captures by itself.
  std::ostringstream output;
  const int status = run(errors, output);
  return {status == 0, errors.str()};
}

Written replay(GameFolder& folder, const std::vector<std::string>& arguments) {
  return toolRun(folder,
                 [&](std::ostream& errors, std::ostream& output) { return runReplay(arguments, errors, output); });
}

Written sprites(GameFolder& folder, const std::vector<std::string>& arguments) {
  return toolRun(folder,
                 [&](std::ostream& errors, std::ostream& output) { return runSprites(arguments, errors, output); });
}

std::vector<ProgramOutput> programOutputs() {
  using Keys = std::vector<std::string>;
  // Each file name has to be the one its run really makes, such as PIC00.BMP for a batch saved as
  // PIC, because the test puts its obstacle there and reads the result from there.
  return {
      {"ViewerSave", "PIC.BMP",
       [](GameFolder& folder, const std::string&) { return viewerRun(folder, fixtures::savingAs("PIC")); }, true,
       false},
      {"ViewerBatch", "PIC00.BMP",
       [](GameFolder& folder, const std::string&) {
         return viewerRun(folder, fixtures::joined({fixtures::pressing({KeyPress::character('t')}),
                                                    fixtures::batchSavingAs("PIC")}));
       },
       true, false},
      {"ReplayScreen", "screen.png",
       [](GameFolder& folder, const std::string& name) {
         return replay(folder, Keys{"--screen", name, "Right"});
       }},
      {"ReplayText", "screen.txt",
       [](GameFolder& folder, const std::string& name) {
         return replay(folder, Keys{"--text", name, "Right"});
       }},
      {"ReplayTones", "tones.txt",
       [](GameFolder& folder, const std::string& name) {
         return replay(folder, Keys{"--tones", name, "t", "e"});
       }},
      {"ReplayPalette", "palette.bin",
       [](GameFolder& folder, const std::string& name) {
         return replay(folder, Keys{"--screen-palette", name});
       }},
      {"SpritesSheet", "sheet.png",
       [](GameFolder& folder, const std::string& name) {
         return sprites(folder, Keys{"-q", "sheet", name});
       }},
      {"SpritesImport", "rebuilt.FLX",
       [](GameFolder& folder, const std::string& name) {
         // The import needs the manifest and pictures this export writes, so it comes first. What
         // it said is dropped; the case is about the archive the import writes.
         sprites(folder, Keys{"-q", "export", "--force", "--archive", "shapes"});
         return sprites(folder, Keys{"-q", "import", "sprites/QZSHAPES.json", name});
       }},
      {"SpritesExportManifest", "sprites/QZSHAPES.json",
       [](GameFolder& folder, const std::string&) {
         return sprites(folder, Keys{"-q", "export", "--force", "--archive", "shapes"});
       },
       false, false},
      {"MkdemoPalette", "demo/STATIC/QZPAL.PAL",
       [](GameFolder& folder, const std::string&) {
         return toolRun(folder, [](std::ostream& errors, std::ostream& output) {
           // The demo folder is already there, made by the fixture, hence --force. Of all the
           // files written, the palette alone is compared.
           return runMkdemo({"--force", "demo"}, errors, output);
         });
       },
       false, false},
  };
}

// What may stand at the output's name, made in the test's folder at test time.
enum class Standing { OldFile = 0, Link = 1, Pipe = 2, Device = 3, Dash = 4 };

struct OutputCase {
  ProgramOutput output;
  Standing standing;
};

// gtest finds this by the type's namespace and would otherwise print the case as raw bytes.
void PrintTo(const OutputCase& c, std::ostream* out) { *out << c.output.name; }

class ProgramOutputTest : public ::testing::TestWithParam<OutputCase> {
 protected:
  // Used for the reference folder and the tested one, so that a difference in the output can come
  // only from what stood at the name.
  static void makeGame(GameFolder& folder) {
    folder.writePalette(fixtures::testPalette());
    folder.writeArchive("QZSHAPES.FLX", {std::nullopt, fixtures::countingShape(3, 40), fixtures::everyKindOfFrame()});
    // These folders are made ahead of the run because a link, pipe or device can be put at an
    // output's name only if its folder exists.
    std::filesystem::create_directories(folder.path() / "sprites");
    std::filesystem::create_directories(folder.path() / "demo/STATIC");
  }
};

// For each output of each program and each kind of thing at its name: what
// the program said, what stands at the name afterwards, and what was written
// where, against what the same run writes where nothing stood.
TEST_P(ProgramOutputTest, WhatStandsAtTheOutputsNameDecidesWhereItGoes) {
  const ProgramOutput& output = GetParam().output;
  const Standing standing = GetParam().standing;
  GameFolder fresh;
  makeGame(fresh);
  const Written reference = output.write(fresh, output.fileName);
  ASSERT_TRUE(reference.succeeded) << reference.said;
  const std::vector<std::uint8_t> expected = fresh.readFile(output.fileName);
  // Against an empty reference, a run that wrote nothing would pass.
  ASSERT_FALSE(expected.empty());

  GameFolder folder;
  makeGame(folder);
  const std::filesystem::path name = folder.path() / output.fileName;
  // Declared outside the switch because the pipe has to stay open through the run and is read
  // after it.
  std::optional<fixtures::PipeAtName> pipe;
  switch (standing) {
    case Standing::OldFile:
      folder.writeFile(output.fileName, {1, 2, 3});
      break;
    case Standing::Link:
      // The target lies in a folder of its own, so that anything left beside it shows up in the
      // listing below.
      folder.writeFile("elsewhere/target", {1, 2, 3});
      std::filesystem::create_symlink(folder.path() / "elsewhere/target", name);
      break;
    case Standing::Pipe:
      pipe.emplace(name);
      ASSERT_TRUE(pipe->made());
      break;
    case Standing::Device:
      if (!fixtures::makeDevice(name, fixtures::DeviceKind::Null))
        GTEST_SKIP() << "device nodes are made only where the tests run as root";
      break;
    case Standing::Dash:
      break;
  }
  // Taken before the run, to show later that the program wrote into the thing and did not put a
  // new file in its place.
  const NameKind before = fixtures::kindAt(name);

  std::optional<fixtures::CapturedStandardOutput> standardOutput;
  // Capturing starts right before the run and ends right after it, which keeps gtest's own output
  // out of the bytes compared.
  if (standing == Standing::Dash) standardOutput.emplace();
  const Written written = output.write(folder, standing == Standing::Dash ? "-" : output.fileName);
  const std::vector<std::uint8_t> printed = standardOutput ? standardOutput->finish() : std::vector<std::uint8_t>{};

  const bool stream = standing == Standing::Pipe || standing == Standing::Device;
  if (stream && output.streamsRefused) {
    EXPECT_FALSE(written.succeeded);
    EXPECT_EQ(written.said, "Cannot write " + output.fileName);
  } else {
    EXPECT_TRUE(written.succeeded) << written.said;
  }
  // With "-" nothing may appear at the usual name either.
  EXPECT_EQ(fixtures::kindAt(name), standing == Standing::Dash ? NameKind::Nothing : before);
  switch (standing) {
    case Standing::OldFile:
      EXPECT_EQ(folder.readFile(output.fileName), expected);
      break;
    case Standing::Link:
      EXPECT_EQ(std::filesystem::read_symlink(name), folder.path() / "elsewhere/target");
      EXPECT_EQ(folder.readFile("elsewhere/target"), expected);
      EXPECT_EQ(fixtures::namesIn(folder.path() / "elsewhere"), std::vector<std::string>{"target"});
      break;
    case Standing::Pipe:
      EXPECT_EQ(pipe->received(), output.streamsRefused ? std::vector<std::uint8_t>{} : expected);
      break;
    // A null device keeps nothing that could be read back, so what is left to check is that it is
    // still a character device. lstat looks at the name itself and would not follow a link put
    // there.
    case Standing::Device: {
      struct stat status {};
      ASSERT_EQ(::lstat(name.c_str(), &status), 0);
      EXPECT_TRUE(S_ISCHR(status.st_mode));
      break;
    }
    case Standing::Dash:
      EXPECT_EQ(printed, expected);
      break;
  }
  // Holds after a refused save too: no temporary file may stay behind beside the output.
  for (const std::string& left : fixtures::namesIn(name.parent_path()))
    EXPECT_EQ(left.find(".part"), std::string::npos) << left;
}

// An output that can go to standard output gets five cases, the others four: ReplayScreen has one
// for "-", ViewerSave has not.
std::vector<OutputCase> outputCases() {
  std::vector<OutputCase> cases;
  for (const ProgramOutput& output : programOutputs()) {
    for (const Standing standing :
         {Standing::OldFile, Standing::Link, Standing::Pipe, Standing::Device, Standing::Dash})
      if (standing != Standing::Dash || output.writesToStandardOutput) cases.push_back({output, standing});
  }
  return cases;
}

std::string caseName(const ::testing::TestParamInfo<OutputCase>& info) {
  // Indexed by the value of Standing, so the order has to be that of the enum: ReplayText with
  // Pipe, value 2, becomes ReplayTextIntoAPipe.
  static const char* const kStandings[] = {"OverAFile", "ThroughALink", "IntoAPipe", "IntoADevice", "ToStandardOutput"};
  return std::string(info.param.output.name) + kStandings[static_cast<int>(info.param.standing)];
}

INSTANTIATE_TEST_SUITE_P(Outputs, ProgramOutputTest, ::testing::ValuesIn(outputCases()), caseName);

}  // namespace
}  // namespace qzgfx
