#pragma once

#include <string>

namespace qzgfx {

// Where the viewer's messages go. On Windows qzgfx.exe is a program of the
// desktop, which has no console of its own: it writes into the console of
// the program that started it where there is one (cmd, PowerShell), and a
// failure also shows in a message box where nobody would read standard
// error (started from Explorer). Elsewhere the terminal is the program's
// own, and a failure shows in a message box too where standard error is no
// terminal (started from the desktop's menu).

// Leads standard output and error that go nowhere into the starting
// program's console, where there is one; streams the starting program gave
// (a file, a pipe) stay as they are.
void useStartingConsole();

// Shows a failure's message where the program has nowhere else to show it:
// in a message box, on Windows when standard error leads nowhere, elsewhere
// when it leads to no terminal.
void showFailure(const std::string& text);

}  // namespace qzgfx
