#include <iostream>

#include "platform/program_start.h"
#include "platform/stop_request.h"
#include "sprites.h"

int main(int argc, char** argv) {
  const qzgfx::ProgramStart start(argc, argv);
  // A run asked to stop takes back what it wrote, and then ends as the signal would have ended it.
  qzgfx::watchStopRequests();
  const int status = qzgfx::runSprites(start.arguments(), std::cerr);
  if (status != 0) qzgfx::endAsStopped();
  return status;
}
