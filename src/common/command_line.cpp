#include "common/command_line.h"

#include <CLI/CLI.hpp>

#include "common/plain_help.h"
#include "common/version.h"

namespace qzgfx {

std::string versionLine(const std::string& program) { return program + " " + std::string(kVersion); }

std::string outputName(const std::string& path) { return path == kStandardOutputName ? "standard output" : path; }

namespace {

// Options begin with "-" on every system: on Windows CLI11 would also take
// "/name" for one, which there, as anywhere, is a path from the drive's root.
void takeNoSlashOptions(CLI::App& app) {
  app.allow_windows_style_options(false);
  for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) takeNoSlashOptions(*command);
}

}  // namespace

std::optional<int> parseCommandLine(CLI::App& app, const std::vector<std::string>& arguments, std::ostream& output,
                                    std::ostream& errors) {
  takeNoSlashOptions(app);
  usePlainHelp(app);
  // CLI11 takes a list of arguments last first.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    output << app.help();
    return 0;
  } catch (const CLI::CallForVersion& version) {
    output << version.what() << '\n';
    return 0;
  } catch (const CLI::ParseError& error) {
    // The help of the subcommand being read, if any, is what app.help() gives.
    errors << app.get_name() << ": " << error.what() << '\n' << app.help();
    return kUsageError;
  }
  return std::nullopt;
}

}  // namespace qzgfx
