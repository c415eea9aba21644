#include <iostream>
#include <string>
#include <vector>

#include "platform/stop_request.h"
#include "sprites.h"

int main(int argc, char** argv) {
  // A run asked to stop takes back what it wrote, and then ends as the signal would have ended it.
  qzgfx::watchStopRequests();
  const int status = qzgfx::runSprites({argv + 1, argv + argc}, std::cerr);
  if (status != 0) qzgfx::endAsStopped();
  return status;
}
