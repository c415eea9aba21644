#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include "platform/program_start.h"

namespace qzgfx {
namespace {

// The console's own code page, put back when the program ends; 0 without a console.
UINT consoleCodePage = 0;

std::string utf8(const wchar_t* text) {
  const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 1) return {};
  std::string converted(static_cast<std::size_t>(bytes), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, converted.data(), bytes, nullptr, nullptr);
  converted.pop_back();
  return converted;
}

}  // namespace

// The arguments come from the command line as the system keeps it, in
// UTF-16, so that they arrive whole on a Windows that gives the C library
// its ANSI code page whatever the manifest says.
ProgramStart::ProgramStart(int /*argc*/, char** /*argv*/) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  for (int i = 1; wide != nullptr && i < count; ++i) arguments_.push_back(utf8(wide[i]));
  if (wide != nullptr) ::LocalFree(wide);
  consoleCodePage = ::GetConsoleOutputCP();
  if (consoleCodePage != 0) ::SetConsoleOutputCP(CP_UTF8);
}

ProgramStart::~ProgramStart() {
  if (consoleCodePage != 0) ::SetConsoleOutputCP(consoleCodePage);
}

}  // namespace qzgfx
