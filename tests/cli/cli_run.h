// Runs the parlune-nlp program for the command-line tests.
#pragma once

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "../engine/test_support.h"

namespace parlune::test {

struct Result {
  int code = -1;
  std::string out, err;
};

// Runs parlune-nlp with `args` (quoted for the shell), stdin from `input`, in the folder `cwd`
// when given.
inline Result run(const std::vector<std::string>& args, const std::string& input = "",
                  const std::string& cwd = "") {
  TempDir dir;
  write_file(dir / "in", input);
  std::string command = cwd.empty() ? "" : "cd " + shell_quote(cwd) + " && ";
  command += shell_quote(PARLUNE_NLP_BIN);
  for (const auto& a : args) command += " " + shell_quote(a);
  command += " <" + shell_quote(dir / "in") + " >" + shell_quote(dir / "out") + " 2>" +
             shell_quote(dir / "err");
  const int status = std::system(command.c_str());
  Result r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = read_file(dir / "out");
  r.err = read_file(dir / "err");
  return r;
}

inline size_t count_lines(const std::string& s) { return std::count(s.begin(), s.end(), '\n'); }

}  // namespace parlune::test
