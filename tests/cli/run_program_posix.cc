/*
 * Runs the program through one shell command: a cd into the folder when one is given, then the
 * quoted program and arguments, then redirections of the three standard streams to the given
 * files.
 */
#include <sys/wait.h>

#include <cstdlib>

#include "../engine/test_support.h"
#include "run_program.h"

namespace parlune::test {

int run_program(const std::string& program, const std::vector<std::string>& args,
                const std::string& in, const std::string& out, const std::string& err,
                const std::string& cwd) {
  std::string command = cwd.empty() ? "" : "cd " + shell_quote(cwd) + " && ";
  command += shell_quote(program);
  for (const auto& a : args) command += " " + shell_quote(a);
  command += " <" + shell_quote(in) + " >" + shell_quote(out) + " 2>" + shell_quote(err);
  const int status = std::system(command.c_str());
  // A program ended by a signal is not WIFEXITED, so it gives -1 rather than a status.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace parlune::test
