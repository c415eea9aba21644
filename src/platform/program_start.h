#pragma once

#include <string>
#include <vector>

namespace qzgfx {

// A program's start on its system, for the while it runs: its arguments in
// UTF-8, whatever code page the system gives them in, and on Windows a
// console that shows the program's UTF-8 text as such (its own code page is
// put back at the end, for the programs that run in it afterwards).
class ProgramStart {
 public:
  ProgramStart(int argc, char** argv);
  ProgramStart(const ProgramStart&) = delete;
  ProgramStart& operator=(const ProgramStart&) = delete;
  ~ProgramStart();

  // The arguments after the program's own name.
  const std::vector<std::string>& arguments() const { return arguments_; }

 private:
  std::vector<std::string> arguments_;
};

}  // namespace qzgfx
