/*
 * Starts the program directly with CreateProcessW, with the UTF-8 program and arguments joined
 * into one quoted wide command line. Inheritable handles to the input, output and error files
 * become its standard streams. It waits without a time limit and returns the exit code. It returns
 * -1 when a file cannot be opened, the process cannot start or the code cannot be read. Handle
 * closes what it holds when it leaves scope, so every early return releases the files already
 * opened.
 */
#include <windows.h>

#include <filesystem>

#include "run_program.h"

namespace parlune::test {
namespace {

std::wstring wide(const std::string& utf8) { return std::filesystem::u8path(utf8).wstring(); }

// `arg` quoted for the command line as CommandLineToArgvW and the C runtime split it.
std::wstring quote_argument(const std::wstring& arg) {
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are literal unless a quote follows: before a quote a run of n becomes 2n+1,
    // doubled plus one to escape the quote; elsewhere the run stays n.
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  // Trailing backslashes are doubled so they do not escape the closing quote.
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

struct Handle {
  HANDLE h;
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE && h != nullptr) CloseHandle(h);
  }
};

HANDLE open_inherited(const std::string& path, bool write) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(wide(path).c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

int run_program(const std::string& program, const std::vector<std::string>& args,
                const std::string& in, const std::string& out, const std::string& err,
                const std::string& cwd) {
  std::wstring command = quote_argument(wide(program));
  for (const auto& a : args) command += L" " + quote_argument(wide(a));
  Handle input{open_inherited(in, false)}, output{open_inherited(out, true)},
      error{open_inherited(err, true)};
  if (input.h == INVALID_HANDLE_VALUE || output.h == INVALID_HANDLE_VALUE ||
      error.h == INVALID_HANDLE_VALUE)
    return -1;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input.h;
  startup.hStdOutput = output.h;
  startup.hStdError = error.h;
  PROCESS_INFORMATION process{};
  const std::wstring folder = wide(cwd);
  // TRUE lets the child inherit the three file handles.
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      cwd.empty() ? nullptr : folder.c_str(), &startup, &process))
    return -1;
  Handle thread{process.hThread}, child{process.hProcess};
  WaitForSingleObject(child.h, INFINITE);
  DWORD code = 0;
  if (!GetExitCodeProcess(child.h, &code)) return -1;
  return static_cast<int>(code);
}

}  // namespace parlune::test
