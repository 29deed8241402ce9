// Runs a program for the command-line tests; one of run_program_posix.cc and
// run_program_windows.cc is built.
#pragma once

#include <string>
#include <vector>

namespace parlune::test {

// Runs `program` with `args` (UTF-8), standard input from the file `in`, standard output and
// error into the files `out` and `err`, in the folder `cwd` unless it is empty. Returns the
// exit code, or -1 when the program did not end by itself.
int run_program(const std::string& program, const std::vector<std::string>& args,
                const std::string& in, const std::string& out, const std::string& err,
                const std::string& cwd);

}  // namespace parlune::test
