#include <iostream>
#include <string>
#include <vector>

#include "sprites.h"

int main(int argc, char** argv) { return qzgfx::runSprites({argv + 1, argv + argc}, std::cerr); }
