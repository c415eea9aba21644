#include <iostream>
#include <string>
#include <vector>

#include "mkdemo.h"

int main(int argc, char** argv) { return qzgfx::runMkdemo({argv + 1, argv + argc}, std::cerr); }
