// Fuzzes the text tagging path of corpora: the first byte picks the output format and the
// paragraph mode, the rest is a document (with a second one after it when a 0xFF byte splits
// it). Any input ends in a clean Error or in output; valid UTF-8 always gives output, and
// each format opens as many documents as there are.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "base/utf8.h"
#include "fuzz_support.h"
#include "parlune/nlp.h"
#include "parlune/tag_files.h"

namespace {

class Output : public parlune::DocumentOutput {
 public:
  std::ostream& begin(std::size_t, bool& fresh) override {
    fresh = !started_;
    started_ = true;
    return out;
  }
  void end(std::size_t) override { ++ended; }
  std::ostringstream out;
  std::size_t ended = 0;

 private:
  bool started_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto nlp = parlune::Pipeline::load(parlune::fuzz::tiny_model());
  if (size == 0) return 0;
  parlune::TagOptions options;
  options.format = static_cast<parlune::OutputFormat>(data[0] % 3);
  options.paragraphs = data[0] & 4 ? parlune::Paragraphs::blank : parlune::Paragraphs::lines;
  options.threads = data[0] & 8 ? 2 : 1;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t split = text.find('\xFF');
  std::istringstream first(text.substr(0, split));
  std::istringstream second(split == std::string::npos ? "" : text.substr(split + 1));
  std::vector<parlune::Document> documents = {{"a&\"<1>", "", &first}};
  if (split != std::string::npos) documents.push_back({"b", "", &second});
  Output output;
  try {
    parlune::tag_text_documents(*nlp, documents, output, options);
  } catch (const parlune::Error&) {
    const bool valid = !parlune::detail::find_invalid_utf8(first.str()) &&
                       !parlune::detail::find_invalid_utf8(second.str());
    if (valid) std::abort();
    return 0;
  }
  if (output.ended != documents.size()) std::abort();
  return 0;
}
