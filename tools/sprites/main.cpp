/*
 * Passes the command line to runSprites, with messages going to standard error, and exits with its
 * status.
 */
#include <iostream>

#include "platform/program_start.h"
#include "sprites.h"

int main(int argc, char** argv) {
  const qzgfx::ProgramStart start(argc, argv);
  return qzgfx::runSprites(start.arguments(), std::cerr);
}
