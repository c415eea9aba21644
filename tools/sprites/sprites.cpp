#include "sprites.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <optional>

#include "archive/game_archives.h"
#include "common/command_line.h"
#include "common/text_case.h"
#include "common/utf8_paths.h"
#include "platform/output_file.h"
#include "sprites/contact_sheet.h"
#include "sprites/game_sources.h"
#include "sprites/ordered_jobs.h"
#include "sprites/sprite_animation.h"
#include "sprites/sprite_export.h"
#include "sprites/sprite_import.h"

namespace qzgfx {
namespace {

// More threads than this would only wait on each other.
constexpr int kMostJobs = 256;

std::optional<int> entryNumber(std::string_view digits) {
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size() || digits.empty() || value < 0 ||
      value >= kArchiveIndexCapacity)
    return std::nullopt;
  return value;
}

// "5" or "5-12".
std::optional<sprites::EntryRange> entryRange(std::string_view text) {
  const auto dash = text.find('-');
  const auto first = entryNumber(text.substr(0, dash));
  const auto last = dash == std::string_view::npos ? first : entryNumber(text.substr(dash + 1));
  if (!first || !last || *last < *first) return std::nullopt;
  return sprites::EntryRange{*first, *last};
}

// "shapes|gumps|fonts", as the help shows what an option takes.
std::string choiceList(const std::vector<std::string>& choices) {
  std::string list;
  for (const std::string& choice : choices) list += (list.empty() ? "" : "|") + choice;
  return list;
}

// What the commands share, each option declared once here and given to the
// commands that take it.
struct SharedOptions {
  std::string gameFolder;
  std::string archive;
  std::string entries;
  int scale = 1;
  bool force = false;
  int jobs = sprites::machineCores();
  std::string jobsHelp = "the threads to work on (default: the machine's cores, here " + std::to_string(jobs) + ")";

  void addGame(CLI::App& command) {
    command.add_option("--game", gameFolder, "the game's folder, the one that holds STATIC (default: here)")
        ->option_text("DIR");
  }
  // what: "the archive to export (default: all)"; withAll: whether "all" may be named.
  void addArchive(CLI::App& command, const std::string& what, bool withAll) {
    const std::vector<std::string> choices = sprites::archiveChoices(withAll);
    command.add_option("--archive", archive, what)->check(CLI::IsMember(choices))->option_text(choiceList(choices));
  }
  void addEntries(CLI::App& command) {
    command.add_option("--entries", entries, "only the entries N to M, or N alone")->option_text("N-M");
  }
  void addScale(CLI::App& command, int largest) {
    command.add_option("--scale", scale, "draw every frame N times larger (default: 1)")
        ->check(CLI::Range(1, largest))
        ->option_text("N");
  }
  void addForce(CLI::App& command, const std::string& what) { command.add_flag("--force", force, what); }
  void addJobs(CLI::App& command) {
    command.add_option("--jobs", jobs, jobsHelp)->check(CLI::Range(1, kMostJobs))->option_text("N");
  }

  // The archives --archive named, or those of the command's default.
  std::vector<std::string> archives(std::string_view unlessNamed) const {
    return sprites::archivesNamed(archive.empty() ? unlessNamed : std::string_view(archive));
  }
};

}  // namespace

int runSprites(const std::vector<std::string>& arguments, std::ostream& errors, std::ostream& output) {
  CLI::App app(
      "Every frame of the game's archives as PNG pictures with their offsets, contact sheets of them, animations "
      "of the shapes, and archives built again from the pictures.",
      "qzgfx-sprites");
  app.set_version_flag("--version", versionLine("qzgfx-sprites"));
  app.footer(
      "The exit status is 0 when all went well; 1 after a failure, which leaves nothing written; 2 for arguments "
      "it does not understand; 3 after an export that wrote everything but holds a frame an import cannot bring "
      "back exactly; and 4 after an export, sheet or animation of a damaged archive, which holds what the viewer "
      "draws of it.");
  bool quiet = false;
  app.add_flag("-q,--quiet", quiet, "say nothing of the progress");
  app.require_subcommand(1);
  // The options of the program may also come after the command.
  app.fallthrough();
  SharedOptions shared;

  std::string exportFolder = "sprites";
  CLI::App* exporting = app.add_subcommand("export", "write every frame as a PNG, and a JSON manifest per archive");
  shared.addGame(*exporting);
  shared.addArchive(*exporting, "the archive to export (default: all)", true);
  shared.addEntries(*exporting);
  shared.addForce(*exporting, "replace an export of the same archive that OUT holds, edits and all");
  shared.addJobs(*exporting);
  exporting->add_option("OUT", exportFolder, "the folder to write to (default: sprites)");

  std::string sheetFile;
  CLI::App* sheet = app.add_subcommand("sheet", "write a contact sheet of every frame of one archive");
  shared.addGame(*sheet);
  shared.addArchive(*sheet, "the archive to show (default: shapes)", false);
  shared.addScale(*sheet, sprites::kLargestSheetScale);
  shared.addJobs(*sheet);
  sheet
      ->add_option("OUT.png", sheetFile,
                   "the PNG to write, or - for standard output; a sheet of several pages is written as OUT-001.png, "
                   "OUT-002.png, ...")
      ->required();

  std::string animationFolder;
  double framesPerSecond = 8;
  CLI::App* animating =
      app.add_subcommand("anim", "write each entry of more than one frame as an animated GIF that loops");
  shared.addGame(*animating);
  shared.addArchive(*animating, "the archive to animate (default: shapes)", true);
  shared.addEntries(*animating);
  animating->add_option("--fps", framesPerSecond, "frames a second (default: 8)")
      ->check(CLI::Range(sprites::kFewestFramesPerSecond, sprites::kMostFramesPerSecond))
      ->option_text("F");
  shared.addScale(*animating, sprites::kLargestAnimationScale);
  shared.addForce(*animating, "replace the animations of the same archive that OUT holds");
  shared.addJobs(*animating);
  animating->add_option("OUT", animationFolder, "the folder to write to, as OUT/QZSHAPES/0005.gif")->required();

  std::string manifestFile;
  std::string archiveFile;
  CLI::App* importing = app.add_subcommand("import", "build an archive from an export's manifest and PNGs");
  importing->add_option("IN.json", manifestFile, "the manifest an export wrote, such as sprites/QZSHAPES.json")
      ->required();
  importing->add_option("OUT.FLX", archiveFile, "the archive to write, or - for standard output")->required();
  std::string baseFile;
  importing
      ->add_option("--onto", baseFile,
                   "keep every entry the export does not hold as this archive holds it, byte for byte (needed "
                   "for an export of some --entries)")
      ->option_text("BASE.FLX");
  bool nearest = false;
  importing->add_flag("--nearest", nearest, "give a colour the palette lacks the nearest palette colour");
  shared.addForce(*importing, "replace the game's own archive (the file it replaces is kept as NAME.orig)");

  if (const auto status = parseCommandLine(app, arguments, output, errors)) return *status;
  sprites::Progress progress(errors, quiet);
  std::optional<sprites::EntryRange> range;
  if (!shared.entries.empty()) {
    range = entryRange(shared.entries);
    if (!range) {
      errors << "qzgfx-sprites: --entries takes N or N-M, entry numbers from 0 to " << kArchiveIndexCapacity - 1
             << ", not '" << shared.entries << "'\n";
      return kUsageError;
    }
  }
  const std::string_view shapes = kGameArchives[0].contents;
  if (animating->parsed()) {
    const sprites::AnimationRequest request{pathFromUtf8(shared.gameFolder),
                                            shared.archives(shapes),
                                            range,
                                            pathFromUtf8(animationFolder),
                                            framesPerSecond,
                                            shared.scale,
                                            shared.force,
                                            shared.jobs};
    return sprites::writeAnimations(request, progress, errors);
  }
  if (exporting->parsed()) {
    const sprites::ExportRequest request{pathFromUtf8(shared.gameFolder),
                                         shared.archives(sprites::kAllArchives),
                                         range,
                                         pathFromUtf8(exportFolder),
                                         shared.force,
                                         shared.jobs};
    return sprites::exportSprites(request, progress, errors);
  }
  if (sheet->parsed()) {
    // The sheet is a PNG: a name that says otherwise would mislead.
    if (sheetFile != kStandardOutputName && asciiLowerCased(utf8Name(pathFromUtf8(sheetFile).extension())) != ".png") {
      errors << "qzgfx-sprites: sheet writes a PNG picture; OUT.png must end in .png (or be - for standard output), "
                "not '"
             << sheetFile << "'\n";
      return kUsageError;
    }
    return sprites::writeContactSheet({pathFromUtf8(shared.gameFolder), shared.archives(shapes).front(),
                                       pathFromUtf8(sheetFile), shared.scale, shared.jobs},
                                      progress, errors);
  }
  sprites::ImportRequest request{pathFromUtf8(manifestFile), pathFromUtf8(archiveFile), std::nullopt, shared.force,
                                 nearest};
  if (!baseFile.empty()) request.onto = pathFromUtf8(baseFile);
  return sprites::importSprites(request, progress, errors);
}

}  // namespace qzgfx
