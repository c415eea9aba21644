#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace qzgfx {

// The programs' --help as a person reads it: each option with the word for
// what it takes (--scale N), never CLI11's types, ranges and rules beside
// it, and every text wrapped to the terminal's 80 columns, an option's
// description beside its name.
class PlainHelp : public CLI::Formatter {
 public:
  PlainHelp();

  std::string make_description(const CLI::App* app) const override;
  std::string make_footer(const CLI::App* app) const override;
  std::string make_option(const CLI::Option* option, bool isPositional) const override;
  std::string make_option_opts(const CLI::Option* option) const override;
  std::string make_subcommand(const CLI::App* command) const override;
};

// Gives the app and each of its commands the plain help (unless it has a
// formatter that builds on it), with the help and version options described
// in the same words.
void usePlainHelp(CLI::App& app);

}  // namespace qzgfx
