#include "common/plain_help.h"

#include <memory>
#include <sstream>
#include <vector>

namespace qzgfx {
namespace {

constexpr std::size_t kLineWidth = 79;
constexpr std::size_t kNameWidth = 24;

// The words of text in lines of at most width characters (a longer word
// alone on its line), each begun with indent; a line break in text starts
// a new line.
std::string wrapped(const std::string& text, std::size_t width, const std::string& indent, bool indentFirst) {
  std::string out;
  std::istringstream paragraphs(text);
  bool firstLine = true;
  for (std::string paragraph; std::getline(paragraphs, paragraph);) {
    std::istringstream words(paragraph);
    std::string line;
    auto flush = [&] {
      out += (firstLine && !indentFirst ? "" : indent) + line + "\n";
      firstLine = false;
      line.clear();
    };
    for (std::string word; words >> word;) {
      if (!line.empty() && line.size() + 1 + word.size() > width) flush();
      line += (line.empty() ? "" : " ") + word;
    }
    flush();
  }
  return out;
}

// A name and what it is, the description beside the name where it fits.
std::string entry(const std::string& name, const std::string& description) {
  const std::string indent(kNameWidth, ' ');
  std::string head = "  " + name;
  if (description.empty()) return head + "\n";
  if (head.size() + 1 > kNameWidth) return head + "\n" + wrapped(description, kLineWidth - kNameWidth, indent, true);
  head.resize(kNameWidth, ' ');
  return head + wrapped(description, kLineWidth - kNameWidth, indent, false);
}

}  // namespace

PlainHelp::PlainHelp() {
  label("Positionals", "Arguments");
  label("SUBCOMMAND", "COMMAND");
  label("SUBCOMMANDS", "COMMANDS");
}

std::string PlainHelp::make_description(const CLI::App* app) const {
  const std::string description = app->get_description();
  return description.empty() ? std::string() : wrapped(description, kLineWidth, "", true) + "\n";
}

std::string PlainHelp::make_footer(const CLI::App* app) const {
  const std::string footer = app->get_footer();
  return footer.empty() ? std::string() : wrapped(footer, kLineWidth, "", true);
}

std::string PlainHelp::make_option(const CLI::Option* option, bool isPositional) const {
  return entry(make_option_name(option, isPositional) + (isPositional ? "" : make_option_opts(option)),
               make_option_desc(option));
}

std::string PlainHelp::make_option_opts(const CLI::Option* option) const {
  const std::string& takes = option->get_option_text();
  return takes.empty() ? std::string() : " " + takes;
}

std::string PlainHelp::make_subcommand(const CLI::App* command) const {
  return entry(command->get_name(), command->get_description());
}

void usePlainHelp(CLI::App& app) {
  // A formatter of the program's own that builds on this one (the replay's usage line) stays.
  if (dynamic_cast<const PlainHelp*>(app.get_formatter().get()) == nullptr)
    app.formatter(std::make_shared<PlainHelp>());
  if (CLI::Option* help = app.get_help_ptr()) help->description("show this help and end");
  if (CLI::Option* version = app.get_version_ptr()) version->description("show the version and end");
  for (CLI::App* command : app.get_subcommands({})) {
    command->group("Commands");
    usePlainHelp(*command);
  }
}

}  // namespace qzgfx
