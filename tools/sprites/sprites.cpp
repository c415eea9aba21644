/*
 * Runs the qzgfx-sprites command line: it declares the commands and their options, has the
 * arguments parsed into local variables, and passes one filled request to the function that does
 * the work. SharedOptions holds the options that several commands take, so each is worded and
 * checked in one place. After parsing, the text of --entries becomes a range, and the command that
 * was given decides which request is built. Mistakes that only show once options are seen
 * together, or in a file name's ending, return kUsageError before any work begins; otherwise the
 * exit status is that of the function called.
 */
#include "sprites.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "archive/game_archives.h"
#include "common/command_line.h"
#include "common/text_case.h"
#include "common/utf8_paths.h"
#include "platform/output_file.h"
#include "sprites/archive_diff.h"
#include "sprites/aseprite_export.h"
#include "sprites/contact_sheet.h"
#include "sprites/game_sources.h"
#include "sprites/ordered_jobs.h"
#include "sprites/palette_export.h"
#include "sprites/sprite_animation.h"
#include "sprites/sprite_atlas.h"
#include "sprites/sprite_export.h"
#include "sprites/sprite_import.h"

namespace qzgfx {
namespace {

// More threads than this would only wait on each other.
constexpr int kMostJobs = 256;

// Accepts a whole entry number from 0 up to kArchiveIndexCapacity - 1 and nothing around it.
// from_chars skips no spaces and takes no plus sign, so " 5" and "+5" fail as well.
std::optional<int> entryNumber(std::string_view digits) {
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The end test refuses "5x", where parsing stops early; the error test refuses text without
  // digits and numbers too large for an int; and the value test refuses "-3", which from_chars
  // does read.
  if (error != std::errc() || end != digits.data() + digits.size() || digits.empty() || value < 0 ||
      value >= kArchiveIndexCapacity)
    return std::nullopt;
  return value;
}

// "5" or "5-12".
std::optional<sprites::EntryRange> entryRange(std::string_view text) {
  const auto dash = text.find('-');
  // Without a dash, npos makes substr take the whole text, and the same number then serves as both
  // ends.
  const auto first = entryNumber(text.substr(0, dash));
  const auto last = dash == std::string_view::npos ? first : entryNumber(text.substr(dash + 1));
  // "7-7" is a range of one entry, while "12-5" is refused. "-5" fails for its empty first number,
  // and "5-12-13" because "12-13" is no number.
  if (!first || !last || *last < *first) return std::nullopt;
  return sprites::EntryRange{*first, *last};
}

// A number in a range: every comparison with NaN is false, so that a range
// alone lets it through, and an infinity is no number of frames a second.
CLI::Validator finiteRange(double lowest, double highest) {
  // A local copy that the lambda captures by value, since the validator runs only later, during
  // parsing, when this function has returned.
  const CLI::Range range(lowest, highest);
  return CLI::Validator(
      [range](std::string& text) -> std::string {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        // Text such as "nan", "inf" or "1e999" stops here. Text with no number at its start goes
        // on to range, whose own message then describes the problem.
        if (end != text.c_str() && !std::isfinite(value)) return "Value " + text + " is not a finite number";
        return range(text);
      },
      range.get_description());
}

// "shapes|gumps|fonts", as the help shows what an option takes.
std::string choiceList(const std::vector<std::string>& choices) {
  std::string list;
  // The bar goes before every choice but the first, so one choice alone is shown without any.
  for (const std::string& choice : choices) list += (list.empty() ? "" : "|") + choice;
  return list;
}

// What the commands share, each option declared once here and given to the
// commands that take it.
struct SharedOptions {
  // Each option added below keeps a reference to its field and fills it during parsing, so the
  // object must stay where it is until then. Commands can share the fields because only one
  // command is accepted per run; a field whose option was not given, or which the command does not
  // take, keeps its default.
  std::string gameFolder;
  std::string archive;
  std::string entries;
  int scale = 1;
  bool force = false;
  int jobs = sprites::machineCores();
  // Uses jobs in its initializer, so it has to be declared after it: members are initialized in
  // the order of their declaration.
  std::string jobsHelp = "the threads to work on (default: the machine's cores, here " + std::to_string(jobs) + ")";

  void addGame(CLI::App& command) {
    command.add_option("--game", gameFolder, "the game's folder, the one that holds STATIC (default: here)")
        ->option_text("DIR");
  }
  // what: "the archive to export (default: all)"; withAll: whether "all" may be named.
  void addArchive(CLI::App& command, const std::string& what, bool withAll) {
    // The same list feeds the check and the help text, so the two cannot disagree.
    const std::vector<std::string> choices = sprites::archiveChoices(withAll);
    command.add_option("--archive", archive, what)->check(CLI::IsMember(choices))->option_text(choiceList(choices));
  }
  void addEntries(CLI::App& command) {
    // Taken as plain text here and checked by entryRange after parsing, so a bad range gets a
    // message of its own.
    command.add_option("--entries", entries, "only the entries N to M, or N alone")->option_text("N-M");
  }
  // The largest scale differs from command to command, while all of them fill the same field. The
  // check applies to what is typed, not to the default of 1.
  void addScale(CLI::App& command, int largest) {
    command.add_option("--scale", scale, "draw every frame N times larger (default: 1)")
        ->check(CLI::Range(1, largest))
        ->option_text("N");
  }
  void addForce(CLI::App& command, const std::string& what) { command.add_flag("--force", force, what); }
  void addJobs(CLI::App& command) {
    // At least one thread must be asked for; 0 is refused rather than taken to mean a default.
    command.add_option("--jobs", jobs, jobsHelp)->check(CLI::Range(1, kMostJobs))->option_text("N");
  }

  // The archives --archive named, or those of the command's default.
  std::vector<std::string> archives(std::string_view unlessNamed) const {
    // Both arms must be string views, hence the conversion. An empty archive means that --archive
    // was not given, so the command's own default applies.
    return sprites::archivesNamed(archive.empty() ? unlessNamed : std::string_view(archive));
  }
};

// palette [--format F] [--transparent N] FILE, or palette --into QZPAL.PAL [--force] FILE.
int runPalette(const SharedOptions& shared, const std::string& file, const std::string& formatName,
               const std::string& into, const std::optional<int>& transparentIndex, sprites::Progress& progress,
               std::ostream& errors) {
  // --format wins over the file's name: with "--format act", a file called colours.gpl is handled
  // as act. With --into it is the format of the edited file that is read.
  const std::optional<PaletteFormat> format =
      formatName.empty() ? paletteFormatOf(pathFromUtf8(file)) : paletteFormatNamed(formatName);
  if (!format) {
    errors << "qzgfx-sprites: the palette's format is not known by the name '" << file
           << "'; give --format gpl|jasc|act|hex|png, or a name ending in .gpl, .pal, .act, .hex or .png\n";
    return kUsageError;
  }
  // The test is whether the option was given, not its value, so --transparent 0 counts too. The
  // format must already be known at this point, which is why the check above comes first.
  if (transparentIndex && (!into.empty() || *format != PaletteFormat::Act)) {
    errors << "qzgfx-sprites: --transparent marks an entry of an .act that palette writes; it goes with no other "
              "format, and not with --into\n";
    return kUsageError;
  }
  if (into.empty()) {
    // Refusing --force here keeps it from being taken for leave to replace FILE, which it does not
    // govern.
    if (shared.force) {
      errors << "qzgfx-sprites: --force replaces the palette file that --into names, and goes only with it\n";
      return kUsageError;
    }
    return sprites::writePalette({pathFromUtf8(shared.gameFolder), *format, transparentIndex, pathFromUtf8(file)},
                                 progress, errors);
  }
  // FILE is the input in this case and the name given to --into the output, the reverse of the
  // roles above.
  return sprites::writePaletteInto(
      {pathFromUtf8(shared.gameFolder), pathFromUtf8(file), *format, pathFromUtf8(into), shared.force}, progress,
      errors);
}

}  // namespace

// arguments are the command line's words. Messages and progress go to errors; output is for the
// parser and for diff's report. The options bind to the local variables below, so all of those
// must be declared before the parse and stay in scope until the request is filled.
int runSprites(const std::vector<std::string>& arguments, std::ostream& errors, std::ostream& output) {
  CLI::App app(
      "Every frame of the game's archives as PNG pictures with their offsets, contact sheets of them, animations "
      "of the shapes, atlases for game engines, Aseprite files and the palette for editors, archives built again "
      "from the pictures, and what changed between two archives.",
      "qzgfx-sprites");
  app.set_version_flag("--version", versionLine("qzgfx-sprites"));
  app.footer(
      "The exit status is 0 when all went well; 1 after a failure, which leaves nothing written; 2 for arguments "
      "it does not understand; 3 after an export that wrote everything but holds a frame an import cannot bring "
      "back exactly; and 4 after an export, sheet, animation, atlas or Aseprite files of a damaged archive, which "
      "hold what the viewer draws of it.");
  bool quiet = false;
  app.add_flag("-q,--quiet", quiet, "say nothing of the progress");
  // Exactly one command has to be given. The code after the parse relies on this when it treats
  // whatever is left at the end as import.
  app.require_subcommand(1);
  // The options of the program may also come after the command.
  app.fallthrough();
  SharedOptions shared;

  std::string exportFolder = "sprites";
  // A command takes over the fallthrough setting from the program at the moment it is added, so
  // commands have to be added after that setting is made.
  CLI::App* exporting = app.add_subcommand("export", "write every frame as a PNG, and a JSON manifest per archive");
  shared.addGame(*exporting);
  shared.addArchive(*exporting, "the archive to export (default: all)", true);
  shared.addEntries(*exporting);
  // --force fills one shared field for every command that has it, but what it permits differs, so
  // each command supplies its own help text.
  shared.addForce(*exporting, "replace an export of the same archive that OUT holds, edits and all");
  shared.addJobs(*exporting);
  // Some options write straight into this request. The shared ones and the output folder are
  // copied in after parsing.
  sprites::ExportRequest exportRequest;
  exporting->add_flag("--with-aseprite", exportRequest.withAseprite,
                      "each entry's frames as an Aseprite file too, OUT/QZSHAPES/0005.aseprite, which the manifest "
                      "names for import to read in place of the PNGs");
  exporting->add_option("--fps", exportRequest.framesPerSecond, "the Aseprite files' frames a second (default: 8)")
      ->check(CLI::Range(sprites::kFewestFramesPerSecond, sprites::kMostFramesPerSecond))
      ->option_text("F");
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
  // Goes through finiteRange rather than a plain range, so "nan" is turned away during parsing.
  animating->add_option("--fps", framesPerSecond, "frames a second (default: 8)")
      ->check(finiteRange(sprites::kFewestFramesPerSecond, sprites::kMostFramesPerSecond))
      ->option_text("F");
  shared.addScale(*animating, sprites::kLargestAnimationScale);
  shared.addForce(*animating, "replace the animations of the same archive that OUT holds");
  shared.addJobs(*animating);
  animating->add_option("OUT", animationFolder, "the folder to write to, as OUT/QZSHAPES/0005.gif")->required();

  std::string manifestFile;
  std::string archiveFile;
  bool picturesAnywhere = false;
  CLI::App* importing =
      app.add_subcommand("import", "build an archive from an export's manifest and its PNGs or Aseprite files");
  importing->add_flag("--pictures-anywhere", picturesAnywhere,
                      "read pictures and Aseprite files that the manifest names outside its own folder (absolute "
                      "paths, paths with .., links that lead out)");
  importing->add_option("IN.json", manifestFile, "the manifest an export wrote, such as sprites/QZSHAPES.json")
      ->required();
  importing->add_option("OUT.FLX", archiveFile, "the archive to write, or - for standard output")->required();
  // Stays empty unless --onto is given, which is how the end of the function tells whether there
  // is a base archive.
  std::string baseFile;
  importing
      ->add_option("--onto", baseFile,
                   "keep every entry the export does not hold as this archive holds it, byte for byte (needed "
                   "for an export of some --entries)")
      ->option_text("BASE.FLX");
  bool nearest = false;
  importing->add_flag("--nearest", nearest, "give a colour the palette lacks the nearest palette colour");
  shared.addForce(*importing, "replace the game's own archive (the file it replaces is kept as NAME.orig)");

  std::string paletteFile;
  std::string paletteFormat;
  std::string paletteInto;
  // Optional because 0 is a valid entry: a plain int could not tell --transparent 0 from the
  // option being absent.
  std::optional<int> transparentIndex;
  CLI::App* paletting = app.add_subcommand(
      "palette", "write the game palette for an editor, or with --into the game's palette file from an edited one");
  shared.addGame(*paletting);
  // Copied into strings because choiceList takes a vector of strings; the check and the help then
  // draw on the same names.
  std::vector<std::string> formatNames(kPaletteFormatNames.begin(), kPaletteFormatNames.end());
  paletting
      ->add_option("--format", paletteFormat,
                   "the palette's format (default: by FILE's extension: .gpl, .pal for jasc, .act, .hex, .png)")
      ->check(CLI::IsMember(formatNames))
      ->option_text(choiceList(formatNames));
  // Entries count from 0, so the highest one accepted is one less than kPaletteEntries.
  paletting->add_option("--transparent", transparentIndex, "the entry an .act marks transparent")
      ->check(CLI::Range(0, kPaletteEntries - 1))
      ->option_text("N");
  paletting
      ->add_option("--into", paletteInto,
                   "read FILE, edited, and write this palette file in the game's format, such as STATIC/QZPAL.PAL")
      ->option_text("QZPAL.PAL");
  shared.addForce(*paletting, "replace the palette file that --into names");
  paletting
      ->add_option("FILE", paletteFile,
                   "the palette to write, or - for standard output; with --into, the edited palette to read")
      ->required();

  std::string asepriteFolder;
  double asepriteFramesPerSecond = 8;
  CLI::App* aseprite = app.add_subcommand(
      "aseprite", "write each entry as an Aseprite file, its frames on one canvas, the palette, a tag and the origin");
  shared.addGame(*aseprite);
  shared.addArchive(*aseprite, "the archive to write (default: shapes)", true);
  shared.addEntries(*aseprite);
  aseprite->add_option("--fps", asepriteFramesPerSecond, "frames a second (default: 8)")
      ->check(CLI::Range(sprites::kFewestFramesPerSecond, sprites::kMostFramesPerSecond))
      ->option_text("F");
  shared.addForce(*aseprite, "replace the Aseprite files of the same archive that OUT holds, edits and all");
  shared.addJobs(*aseprite);
  aseprite->add_option("OUT", asepriteFolder, "the folder to write to, as OUT/QZSHAPES/0005.aseprite")->required();

  // --json writes into the request directly. The paths are gathered as text in the strings below
  // and converted after parsing.
  sprites::DiffRequest diffRequest;
  std::string oldArchive;
  std::string newArchive;
  std::string diffPictures;
  CLI::App* diff = app.add_subcommand(
      "diff", "compare two archives, or two games' folders, by what they draw: exit 0 the same, 1 differ, 2 trouble");
  shared.addGame(*diff);
  shared.addArchive(*diff, "the archive to compare (default: all of two folders; the kind of a file not named so)",
                    true);
  diff->add_flag("--json", diffRequest.json, "the report as JSON, for scripts");
  diff->add_option("--pictures", diffPictures,
                   "a PNG of each changed frame in DIR: old, new and what changed, side by side, as "
                   "DIR/QZSHAPES/0005_02.png")
      ->option_text("DIR");
  shared.addForce(*diff, "replace the pictures of an earlier comparison in DIR");
  diff->add_option("OLD", oldArchive, "an archive file, or a game's folder")->required();
  diff->add_option("NEW", newArchive, "an archive file, or a game's folder")->required();

  std::string atlasFile;
  std::string atlasLayout = "hash";
  // Options bound directly to the request's fields leave its own defaults in force when they are
  // not given, so the defaults named in the help texts have to be kept in step with that type.
  sprites::AtlasRequest atlasRequest;
  CLI::App* atlas = app.add_subcommand(
      "atlas", "pack the frames into PNG pages with a JSON beside each that engines load, pivots at the origins");
  shared.addGame(*atlas);
  shared.addArchive(*atlas, "the archive to pack (default: shapes)", true);
  shared.addEntries(*atlas);
  // Used twice: to check --format now and, after parsing, to find the position of the chosen name.
  std::vector<std::string> layoutNames(sprites::kAtlasLayoutNames.begin(), sprites::kAtlasLayoutNames.end());
  atlas
      ->add_option("--format", atlasLayout,
                   "the JSON's layout: TexturePacker's hash or array, or Aseprite's (default: hash)")
      ->check(CLI::IsMember(layoutNames))
      ->option_text(choiceList(layoutNames));
  atlas->add_flag("--uniform", atlasRequest.uniform,
                  "every frame of an entry in a cell of the same size, the union of its frames' places");
  atlas->add_option("--padding", atlasRequest.padding, "pixels left between the pictures (default: 0)")
      ->check(CLI::Range(0, sprites::kLargestAtlasPadding))
      ->option_text("N");
  // The help text builds its default from kDefaultAtlasPageSide, so that figure follows the
  // constant.
  atlas
      ->add_option("--max-size", atlasRequest.maxSize,
                   "the largest side of a page (default: " + std::to_string(sprites::kDefaultAtlasPageSide) +
                       "); more pages are written as OUT-1.png, OUT-2.png, ...")
      ->check(CLI::Range(sprites::kSmallestAtlasPageSide, sprites::kLargestAtlasPageSide))
      ->option_text("N");
  shared.addScale(*atlas, sprites::kLargestAtlasScale);
  atlas->add_flag("--indexed", atlasRequest.indexed, "pages of the game palette's indices rather than RGBA");
  atlas->add_option("--fps", atlasRequest.framesPerSecond, "frames a second, for each frame's duration (default: 8)")
      ->check(CLI::Range(sprites::kFewestFramesPerSecond, sprites::kMostFramesPerSecond))
      ->option_text("F");
  shared.addJobs(*atlas);
  atlas->add_option("OUT.png", atlasFile, "the first page to write; its JSON is OUT.json")->required();

  // A status that is set ends the run at once. Only past this line do the bound variables hold the
  // user's values.
  if (const auto status = parseCommandLine(app, arguments, output, errors)) return *status;
  // Progress shares the errors stream, which keeps it out of the report that diff sends to output.
  sprites::Progress progress(errors, quiet);
  // Stays unset when --entries was not given, so a request can tell "no limit asked for" from a
  // range. Commands without that option pass through here with it unset too.
  std::optional<sprites::EntryRange> range;
  if (!shared.entries.empty()) {
    range = entryRange(shared.entries);
    if (!range) {
      errors << "qzgfx-sprites: --entries takes N or N-M, entry numbers from 0 to " << kArchiveIndexCapacity - 1
             << ", not '" << shared.entries << "'\n";
      return kUsageError;
    }
  }
  // The default of the commands whose help says "shapes" is whatever stands first in
  // kGameArchives, so reordering that table would change it.
  const std::string_view shapes = kGameArchives[0].contents;
  // Each branch from here on returns, and exactly one command was parsed, so their order does not
  // affect the outcome.
  if (paletting->parsed())
    return runPalette(shared, paletteFile, paletteFormat, paletteInto, transparentIndex, progress, errors);
  if (animating->parsed()) {
    // The braced values fill the request by position, so they must stay in the order that type
    // expects. Names become paths only here, through pathFromUtf8.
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
    exportRequest.gameFolder = pathFromUtf8(shared.gameFolder);
    // Without --archive, export takes every archive, whereas the other commands that call
    // archives() fall back to the first one.
    exportRequest.archives = shared.archives(sprites::kAllArchives);
    exportRequest.entries = range;
    exportRequest.output = pathFromUtf8(exportFolder);
    exportRequest.force = shared.force;
    exportRequest.jobs = shared.jobs;
    return sprites::exportSprites(exportRequest, progress, errors);
  }
  if (diff->parsed()) {
    diffRequest.gameFolder = pathFromUtf8(shared.gameFolder);
    // Passed on as typed, possibly empty, rather than through archives(): what a missing name
    // means here depends on whether OLD and NEW are files or folders.
    diffRequest.archive = shared.archive;
    diffRequest.oldPath = pathFromUtf8(oldArchive);
    diffRequest.newPath = pathFromUtf8(newArchive);
    // Without --pictures the field keeps its default, and an empty path is not passed off as a
    // folder.
    if (!diffPictures.empty()) diffRequest.pictures = pathFromUtf8(diffPictures);
    diffRequest.force = shared.force;
    return sprites::diffArchives(diffRequest, progress, output, errors);
  }
  if (aseprite->parsed()) {
    // Filled by position, like the animation request, but with this command's own frame rate
    // variable.
    return sprites::writeAsepriteFiles(
        {pathFromUtf8(shared.gameFolder), shared.archives(shapes), range, pathFromUtf8(asepriteFolder),
         asepriteFramesPerSecond, shared.force, shared.jobs},
        progress, errors);
  }
  if (atlas->parsed()) {
    // Letter case does not matter, so walk.PNG passes. A lone "-" has no extension and is refused:
    // atlas also writes a JSON whose name comes from this one, so it needs a real file name.
    if (asciiLowerCased(utf8Name(pathFromUtf8(atlasFile).extension())) != ".png") {
      errors << "qzgfx-sprites: atlas writes PNG pages with a JSON beside each; OUT.png must end in .png, not '"
             << atlasFile << "'\n";
      return kUsageError;
    }
    atlasRequest.gameFolder = pathFromUtf8(shared.gameFolder);
    atlasRequest.archives = shared.archives(shapes);
    atlasRequest.entries = range;
    atlasRequest.output = pathFromUtf8(atlasFile);
    // The position of the name in the list becomes the enum's value, so kAtlasLayoutNames must
    // keep the order of AtlasLayout. The search finds a name because --format accepts only members
    // of this list; the initial "hash" has to stay one of them too.
    atlasRequest.layout = static_cast<sprites::AtlasLayout>(
        std::find(layoutNames.begin(), layoutNames.end(), atlasLayout) - layoutNames.begin());
    // The shared scale was already limited to kLargestAtlasScale when the option was parsed for
    // this command.
    atlasRequest.scale = shared.scale;
    atlasRequest.jobs = shared.jobs;
    return sprites::writeAtlas(atlasRequest, progress, errors);
  }
  if (sheet->parsed()) {
    // The sheet is a PNG: a name that says otherwise would mislead.
    if (sheetFile != kStandardOutputName && asciiLowerCased(utf8Name(pathFromUtf8(sheetFile).extension())) != ".png") {
      errors << "qzgfx-sprites: sheet writes a PNG picture; OUT.png must end in .png (or be - for standard output), "
                "not '"
             << sheetFile << "'\n";
      return kUsageError;
    }
    // A sheet shows a single archive. Its --archive does not offer "all", so taking the front of
    // the list leaves nothing out.
    return sprites::writeContactSheet({pathFromUtf8(shared.gameFolder), shared.archives(shapes).front(),
                                       pathFromUtf8(sheetFile), shared.scale, shared.jobs},
                                      progress, errors);
  }
  // Only import is left at this point. Both of its file names are required options, so neither can
  // have been left out.
  sprites::ImportRequest request;
  request.manifest = pathFromUtf8(manifestFile);
  request.output = pathFromUtf8(archiveFile);
  request.picturesAnywhere = picturesAnywhere;
  // Set only when --onto was given, so that a missing option is not mistaken for a base archive
  // with an empty name.
  if (!baseFile.empty()) request.onto = pathFromUtf8(baseFile);
  request.force = shared.force;
  request.nearest = nearest;
  return sprites::importSprites(request, progress, errors);
}

}  // namespace qzgfx
