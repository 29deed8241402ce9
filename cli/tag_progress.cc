/*
 * Reports tagging progress on standard error, at most once a second. update() stores the latest
 * counts and prints only when a second has passed since the last print; finish() prints whatever
 * the time. On a terminal the single line is redrawn in place, using a carriage return and an
 * erase-to-end-of-line escape. Otherwise each report goes on its own line.
 */
#include "tag_progress.h"

#include <algorithm>
#include <iomanip>
#include <ostream>
#include <sstream>

namespace parlune::cli {

using Clock = std::chrono::steady_clock;

ProgressReport::ProgressReport(std::ostream& err, bool terminal, std::size_t documents,
                               std::uintmax_t input_bytes)
    : err_(err),
      terminal_(terminal),
      documents_(documents),
      input_bytes_(input_bytes),
      start_(Clock::now()),
      printed_(start_) {}

void ProgressReport::update(const TagProgress& progress) {
  last_ = progress;
  if (Clock::now() - printed_ >= std::chrono::seconds(1)) print();
}

void ProgressReport::finish() {
  print();
  if (terminal_) err_ << '\n';
  err_.flush();
}

void ProgressReport::print() {
  printed_ = Clock::now();
  const double seconds = std::chrono::duration<double>(printed_ - start_).count();
  std::ostringstream line;
  line << "parlune-nlp: " << last_.documents << "/" << documents_ << " documents, "
       << last_.tokens << " tokens, " << std::fixed << std::setprecision(0)
       << (seconds > 0 ? last_.tokens / seconds : 0.0) << " tokens/s";
  if (input_bytes_ > 0)
    line << ", " << std::min<std::uintmax_t>(100, 100 * last_.bytes_read / input_bytes_)
         << "% of the input read";
  if (terminal_)
    err_ << '\r' << line.str() << "\x1B[K" << std::flush;
  else
    err_ << line.str() << '\n' << std::flush;
}

}  // namespace parlune::cli
