#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
#include <vector>

#include "demo_data.h"
#include "platform/command_line.h"

int main(int argc, char** argv) {
  CLI::App app(
      "Writes a demo game folder, DIR/STATIC with the palette and the three archives, all drawn by QZGFX's "
      "own code.",
      "qzgfx-mkdemo");
  app.set_version_flag("--version", qzgfx::versionLine("qzgfx-mkdemo"));
  std::string folder;
  app.add_option("DIR", folder, "the folder to write (made if missing)")->required();
  if (const auto status = qzgfx::parseCommandLine(app, {argv + 1, argv + argc}, std::cout, std::cerr)) return *status;
  return qzgfx::writeDemoGameFolder(folder, std::cerr) ? 0 : 1;
}
