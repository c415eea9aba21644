#include "sprites.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <optional>

#include "archive/game_archives.h"
#include "contact_sheet.h"
#include "game_sources.h"
#include "ordered_jobs.h"
#include "platform/binary_file.h"
#include "platform/command_line.h"
#include "platform/text_case.h"
#include "platform/utf8_paths.h"
#include "sprite_animation.h"
#include "sprite_export.h"
#include "sprite_import.h"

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
std::optional<EntryRange> entryRange(std::string_view text) {
  const auto dash = text.find('-');
  const auto first = entryNumber(text.substr(0, dash));
  const auto last = dash == std::string_view::npos ? first : entryNumber(text.substr(dash + 1));
  if (!first || !last || *last < *first) return std::nullopt;
  return EntryRange{*first, *last};
}

// "shapes|gumps|fonts", as the help shows what an option takes.
std::string choiceList(const std::vector<std::string>& choices) {
  std::string list;
  for (const std::string& choice : choices) list += (list.empty() ? "" : "|") + choice;
  return list;
}

}  // namespace

int runSprites(const std::vector<std::string>& arguments, std::ostream& errors, std::ostream& output) {
  CLI::App app(
      "Every frame of the game's archives as PNG pictures with their offsets, contact sheets of them, animations "
      "of the shapes, and archives built again from the pictures.",
      "qzgfx-sprites");
  app.set_version_flag("--version", versionLine("qzgfx-sprites"));
  bool quiet = false;
  app.add_flag("-q,--quiet", quiet, "say nothing of the progress");
  app.require_subcommand(1);
  // The options of the program may also come after the command.
  app.fallthrough();

  std::string gameFolder;
  std::string archive;
  std::string entries;
  std::string exportFolder = "sprites";
  CLI::App* exporting = app.add_subcommand("export", "write every frame as a PNG, and a JSON manifest per archive");
  exporting->add_option("--game", gameFolder, "the game's folder, the one that holds STATIC (default: here)")
      ->option_text("DIR");
  exporting->add_option("--archive", archive, "the archive to export (default: all)")
      ->check(CLI::IsMember(archiveChoices(true)))
      ->option_text(choiceList(archiveChoices(true)));
  exporting->add_option("--entries", entries, "only the entries N to M, or N alone")->option_text("N-M");
  bool force = false;
  exporting->add_flag("--force", force, "replace an export of the same archive that OUT holds, edits and all");
  int jobs = machineCores();
  const std::string jobsHelp =
      "the threads to work on (default: the machine's cores, here " + std::to_string(jobs) + ")";
  exporting->add_option("--jobs", jobs, jobsHelp)->check(CLI::Range(1, kMostJobs))->option_text("N");
  exporting->add_option("OUT", exportFolder, "the folder to write to (default: sprites)");

  std::string sheetFile;
  CLI::App* sheet = app.add_subcommand("sheet", "write a contact sheet of every frame of one archive");
  sheet->add_option("--game", gameFolder, "the game's folder, the one that holds STATIC (default: here)")
      ->option_text("DIR");
  sheet->add_option("--archive", archive, "the archive to show (default: shapes)")
      ->check(CLI::IsMember(archiveChoices(false)))
      ->option_text(choiceList(archiveChoices(false)));
  int scale = 1;
  sheet->add_option("--scale", scale, "draw every frame N times larger (default: 1)")
      ->check(CLI::Range(1, kLargestSheetScale))
      ->option_text("N");
  sheet->add_option("--jobs", jobs, jobsHelp)->check(CLI::Range(1, kMostJobs))->option_text("N");
  sheet
      ->add_option("OUT.png", sheetFile,
                   "the PNG to write, or - for standard output; a sheet of several pages is written as OUT-001.png, "
                   "OUT-002.png, ...")
      ->required();

  std::string animationFolder;
  double framesPerSecond = 8;
  CLI::App* animating =
      app.add_subcommand("anim", "write each entry of more than one frame as an animated GIF that loops");
  animating->add_option("--game", gameFolder, "the game's folder, the one that holds STATIC (default: here)")
      ->option_text("DIR");
  animating->add_option("--archive", archive, "the archive to animate (default: shapes)")
      ->check(CLI::IsMember(archiveChoices(true)))
      ->option_text(choiceList(archiveChoices(true)));
  animating->add_option("--entries", entries, "only the entries N to M, or N alone")->option_text("N-M");
  animating->add_option("--fps", framesPerSecond, "frames a second (default: 8)")
      ->check(CLI::Range(kFewestFramesPerSecond, kMostFramesPerSecond))
      ->option_text("F");
  animating->add_option("--scale", scale, "draw every frame N times larger (default: 1)")
      ->check(CLI::Range(1, kLargestAnimationScale))
      ->option_text("N");
  animating->add_flag("--force", force, "replace the animations of the same archive that OUT holds");
  animating->add_option("--jobs", jobs, jobsHelp)->check(CLI::Range(1, kMostJobs))->option_text("N");
  animating->add_option("OUT", animationFolder, "the folder to write to, as OUT/QZSHAPES/0005.gif")->required();

  std::string manifestFile;
  std::string archiveFile;
  CLI::App* importing = app.add_subcommand("import", "build an archive from an export's manifest and PNGs");
  importing->add_option("IN.json", manifestFile, "the manifest an export wrote, such as sprites/QZSHAPES.json")
      ->required();
  importing->add_option("OUT.FLX", archiveFile, "the archive to write, or - for standard output")->required();

  if (const auto status = parseCommandLine(app, arguments, output, errors)) return *status;
  Progress progress(errors, quiet);
  std::optional<EntryRange> range;
  if (!entries.empty()) {
    range = entryRange(entries);
    if (!range) {
      errors << "qzgfx-sprites: --entries takes N or N-M, entry numbers from 0 to " << kArchiveIndexCapacity - 1
             << ", not '" << entries << "'\n";
      return kUsageError;
    }
  }
  if (animating->parsed()) {
    const AnimationRequest request{
        pathFromUtf8(gameFolder),
        archivesNamed(archive.empty() ? kGameArchives[0].contents : std::string_view(archive)),
        range,
        pathFromUtf8(animationFolder),
        framesPerSecond,
        scale,
        force,
        jobs};
    return writeAnimations(request, progress, errors);
  }
  if (exporting->parsed()) {
    ExportRequest request{pathFromUtf8(gameFolder),
                          archivesNamed(archive.empty() ? kAllArchives : std::string_view(archive)),
                          {},
                          pathFromUtf8(exportFolder),
                          force,
                          jobs};
    if (!entries.empty()) {
      const auto range = entryRange(entries);
      if (!range) {
        errors << "qzgfx-sprites: --entries takes N or N-M, entry numbers from 0 to " << kArchiveIndexCapacity - 1
               << ", not '" << entries << "'\n";
        return kUsageError;
      }
      request.entries = *range;
    }
    return exportSprites(request, progress, errors);
  }
  if (sheet->parsed()) {
    // The sheet is a PNG: a name that says otherwise would mislead.
    if (sheetFile != kStandardOutputName && asciiLowerCased(utf8Name(pathFromUtf8(sheetFile).extension())) != ".png") {
      errors << "qzgfx-sprites: sheet writes a PNG picture; OUT.png must end in .png (or be - for standard output), "
                "not '"
             << sheetFile << "'\n";
      return kUsageError;
    }
    return writeContactSheet(
        {pathFromUtf8(gameFolder),
         archivesNamed(archive.empty() ? kGameArchives[0].contents : std::string_view(archive)).front(),
         pathFromUtf8(sheetFile), scale, jobs},
        progress, errors);
  }
  return importSprites(pathFromUtf8(manifestFile), pathFromUtf8(archiveFile), progress, errors);
}

}  // namespace qzgfx
