// The Windows side of platform.h.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <csignal>
#include <random>

#include "base/platform.h"
#include "parlune/nlp.h"

namespace parlune::platform {

std::vector<std::string> utf8_arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // Falls back to the narrow arguments when the wide command line cannot be split.
  if (!wide) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> args;
  for (int i = 0; i < count; ++i) args.push_back(utf8_string(std::filesystem::path(wide[i])));
  // The array from CommandLineToArgvW must be freed with LocalFree.
  LocalFree(wide);
  return args;
}

void use_byte_standard_streams() {
  SetConsoleOutputCP(CP_UTF8);
  // Binary mode stops the C runtime from turning "\n" into "\r\n" on output and back on input.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

bool is_terminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

void on_stop_request(void (*handler)(int)) {
  // SIGBREAK carries Ctrl+Break.
  for (int sig : {SIGINT, SIGTERM, SIGBREAK}) std::signal(sig, handler);
}

void without_stop_signals(const std::function<void()>& start_threads) { start_threads(); }

std::string make_private_temporary_folder(const std::string& prefix) {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  // The returned length excludes the terminating null; a value above MAX_PATH means the buffer was
  // too small.
  if (length == 0 || length > MAX_PATH)
    throw Error("Could not find the temporary folder (GetTempPath failed).");
  const std::filesystem::path temp(std::wstring(buffer, length));
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Random digits make a name collision unlikely, and up to 100 names are tried.
    const std::filesystem::path folder =
        temp / utf8_path(prefix + std::to_string(random()) + std::to_string(random() % 1000));
    // The folder inherits the access rights of the user's own temporary folder.
    if (CreateDirectoryW(folder.c_str(), nullptr)) return utf8_string(folder);
    // Any failure other than an existing folder ends the attempts.
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw Error("Could not create a temporary folder in " + utf8_string(temp) + ".");
}

}  // namespace parlune::platform
