// What differs between POSIX systems and Windows, each behind one named function. One of
// platform_posix.cc and platform_windows.cc is built. File names cross every API of the engine
// as UTF-8 text; utf8_path() and utf8_string() turn them into paths and back on every system.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace parlune::platform {

// The path of UTF-8 text `name` (on Windows a UTF-16 path, for the system's wide file APIs).
inline std::filesystem::path utf8_path(const std::string& name) {
  return std::filesystem::u8path(name);
}

// `path` as UTF-8 text.
inline std::string utf8_string(const std::filesystem::path& path) { return path.u8string(); }

// `name` in the folder `folder`, joined by '/' unless the folder ends in a separator already:
// the path the user gave, extended as written ("C:\models\en/meta.json" on Windows).
inline std::string path_in(const std::string& folder, const std::string& name) {
  return utf8_path(folder).has_filename() ? folder + "/" + name : folder + name;
}

// The program's arguments as UTF-8 text (on Windows read from its UTF-16 command line, so that
// any file name comes through whatever the code page).
std::vector<std::string> utf8_arguments(int argc, char** argv);

// Standard input and output as bytes (no line ends changed), and a console that shows UTF-8.
void use_byte_standard_streams();

// Whether `stream` is a terminal or console.
bool is_terminal(std::FILE* stream);

// Calls `handler` with the signal's number when the user or the system asks the program to stop
// (SIGINT, SIGTERM, SIGHUP; on Windows Ctrl+C and Ctrl+Break). A blocking read is cut short
// where the system can.
void on_stop_request(void (*handler)(int));

// Runs `start_threads` so that the threads it starts take no stop signal: a handler runs on the
// calling thread (nothing to do on Windows, where handlers run on a thread of their own).
void without_stop_signals(const std::function<void()>& start_threads);

// A new folder only this user can read in the system's temporary folder, its name starting
// with `prefix`; throws Error when none can be made.
std::string make_private_temporary_folder(const std::string& prefix);

}  // namespace parlune::platform
