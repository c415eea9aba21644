/*
 * Starts programs with CreateProcessW and follows them through their process handle. The
 * constructor builds one quoted command line, an environment block and inheritable standard
 * handles, and closes the test's copies of those handles once the call is done. running(),
 * exitStatus() and the destructor wait on process_, and ended_ remembers that it was signalled.
 * whileUnreadable needs no second process, as an open handle without sharing already keeps others
 * out.
 */
#include <windows.h>

#include <algorithm>
#include <vector>

#include "support/child_process.h"

namespace qzgfx::fixtures {
namespace {

std::wstring widened(const std::string& text) {
  // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here. The
  // first call below measures the result and the second fills it.
  if (text.empty()) return {};
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

// One argument as the C library's reading of a command line gives it back:
// in quotes, with the backslashes before a quote doubled.
void appendQuoted(std::wstring& line, const std::wstring& argument) {
  if (!line.empty()) line += L' ';
  // An argument without blanks or quotes goes in as it is. An empty one must still be quoted, or
  // it would vanish from the line.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t character : argument) {
    if (character == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special only in front of a quote. One backslash and a quote become 2 * 1 + 1
    // = 3 backslashes and the quote, while the one in C:\dir stays single.
    line.append(character == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line += character;
  }
  // The closing quote follows, so backslashes at the end are doubled to keep them from escaping
  // it.
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

// The test's environment with the changes, as CreateProcessW takes it:
// sorted, each variable ended by a NUL, the block by another.
std::wstring environmentWith(const Environment& changes) {
  std::vector<std::wstring> variables;
  wchar_t* const block = ::GetEnvironmentStringsW();
  for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
    const std::wstring variable = entry;
    // The search starts at 1 because Windows keeps entries such as =C:=C:\dir, whose names begin
    // with an equals sign.
    const std::size_t equals = variable.find(L'=', 1);
    bool changed = false;
    for (const auto& change : changes) changed = changed || widened(change.first) == variable.substr(0, equals);
    if (!changed) variables.push_back(variable);
  }
  ::FreeEnvironmentStringsW(block);
  for (const auto& [name, value] : changes) {
    if (value) variables.push_back(widened(name + "=" + *value));
  }
  std::sort(variables.begin(), variables.end());
  std::wstring joined;
  for (const std::wstring& variable : variables) joined += variable + L'\0';
  return joined + L'\0';
}

// Gives a copy the child can inherit and leaves the original handle as it was; a missing handle
// gives null.
HANDLE inheritable(HANDLE handle) {
  HANDLE copy = nullptr;
  const HANDLE process = ::GetCurrentProcess();
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
      ::DuplicateHandle(process, handle, process, &copy, 0, TRUE, DUPLICATE_SAME_ACCESS) == 0)
    return nullptr;
  return copy;
}

}  // namespace

ChildProcess::ChildProcess(const Command& command) {
  std::wstring line;
  appendQuoted(line, widened(command.program));
  for (const std::string& argument : command.arguments) appendQuoted(line, widened(argument));
  std::wstring environment = environmentWith(command.environment);

  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  std::vector<HANDLE> handles;
  // Takes the file named for a descriptor, or else a copy of the test's own handle, and notes it
  // in handles for closing later. The wide sharing lets the test read or remove the file while the
  // child has it open.
  const auto standard = [&](int descriptor, DWORD own) {
    const auto output = command.outputs.find(descriptor);
    const HANDLE handle = output == command.outputs.end()
                              ? inheritable(::GetStdHandle(own))
                              : ::CreateFileW(output->second.c_str(), GENERIC_WRITE,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited,
                                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    handles.push_back(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
    return handles.back();
  };
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  handles.push_back(startup.hStdInput);
  startup.hStdOutput = standard(1, STD_OUTPUT_HANDLE);
  startup.hStdError = standard(2, STD_ERROR_HANDLE);

  PROCESS_INFORMATION started{};
  const std::wstring folder = command.folder.native();
  // CreateProcessW may write into the command line, hence line.data(). Handle inheritance has to
  // be on for the standard handles to reach the child, and the flag says that the block holds wide
  // characters.
  if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT, environment.data(),
                       folder.empty() ? nullptr : folder.c_str(), &startup, &started) != 0) {
    ::CloseHandle(started.hThread);
    process_ = started.hProcess;
    pid_ = static_cast<pid_t>(started.dwProcessId);
  }
  // The child has its own copies by now; without this the test would keep the output files open.
  for (const HANDLE handle : handles) {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
}

ChildProcess::~ChildProcess() {
  if (running()) {
    ::TerminateProcess(process_, 1);
    ::WaitForSingleObject(process_, INFINITE);
  }
  if (process_ != nullptr) ::CloseHandle(process_);
}

bool ChildProcess::running() {
  if (process_ == nullptr || ended_) return false;
  // A timeout of 0 asks for the state without waiting.
  ended_ = ::WaitForSingleObject(process_, 0) == WAIT_OBJECT_0;
  return !ended_;
}

std::optional<int> ChildProcess::exitStatus(std::chrono::milliseconds limit) {
  if (process_ == nullptr) return std::nullopt;
  // This blocks for up to the limit instead of polling, and is skipped when running() has already
  // seen the end.
  if (!ended_) ended_ = ::WaitForSingleObject(process_, static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0;
  DWORD status = 0;
  if (!ended_ || ::GetExitCodeProcess(process_, &status) == 0) return std::nullopt;
  return static_cast<int>(status);
}

std::optional<bool> whileUnreadable(const std::filesystem::path& /*folder*/, const std::filesystem::path& file,
                                    const std::function<bool()>& check) {
  // A share mode of 0 makes other attempts to open the file fail until the handle is closed. If
  // the file cannot be opened this way, check is not run.
  const HANDLE held =
      ::CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) return std::nullopt;
  const bool result = check();
  ::CloseHandle(held);
  return result;
}

}  // namespace qzgfx::fixtures
