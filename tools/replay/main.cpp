/*
 * Runs the replay on the program's arguments and returns its status.
 */
#include <iostream>

#include "platform/program_start.h"
#include "replay.h"

int main(int argc, char** argv) {
  const qzgfx::ProgramStart start(argc, argv);
  return qzgfx::runReplay(start.arguments(), std::cerr);
}
