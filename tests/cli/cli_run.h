// Runs the parlune-nlp program for the command-line tests.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "../engine/test_support.h"
#include "run_program.h"

namespace parlune::test {

struct Result {
  int code = -1;
  std::string out, err;
};

// Runs parlune-nlp with `args`, stdin from `input`, in the folder `cwd` when given.
inline Result run(const std::vector<std::string>& args, const std::string& input = "",
                  const std::string& cwd = "") {
  TempDir dir;
  write_file(dir / "in", input);
  Result r;
  r.code = run_program(PARLUNE_NLP_BIN, args, dir / "in", dir / "out", dir / "err", cwd);
  r.out = read_file(dir / "out");
  r.err = read_file(dir / "err");
  return r;
}

inline size_t count_lines(const std::string& s) { return std::count(s.begin(), s.end(), '\n'); }

}  // namespace parlune::test
