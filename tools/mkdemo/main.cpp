/*
 * Passes the program's arguments to runMkdemo and exits with its status.
 */
#include <iostream>

#include "mkdemo.h"
#include "platform/program_start.h"

int main(int argc, char** argv) {
  const qzgfx::ProgramStart start(argc, argv);
  return qzgfx::runMkdemo(start.arguments(), std::cerr);
}
