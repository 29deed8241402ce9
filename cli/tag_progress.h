// Progress of "parlune-nlp tag" on standard error: documents, tokens, tokens/s and the share
// of the input read.
#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>

#include "parlune/tag_files.h"

namespace parlune::cli {

class ProgressReport {
 public:
  // `terminal`: rewrite one line in place, else write a line per report. `input_bytes`: 0 when
  // the size of the input is unknown.
  ProgressReport(std::ostream& err, bool terminal, std::size_t documents,
                 std::uintmax_t input_bytes);
  // Reports at most once a second.
  void update(const TagProgress& progress);
  // The last report, whatever the time.
  void finish();

 private:
  void print();

  std::ostream& err_;
  bool terminal_;
  std::size_t documents_;
  std::uintmax_t input_bytes_;
  TagProgress last_;
  std::chrono::steady_clock::time_point start_, printed_;
};

}  // namespace parlune::cli
