#include <iostream>

#include "demo_data.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: qzgfx-mkdemo DIR\n";
    return 2;
  }
  return qzgfx::writeDemoGameFolder(argv[1], std::cerr) ? 0 : 1;
}
