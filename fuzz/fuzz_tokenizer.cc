// Fuzzes the tokenizer and the whole pipeline on raw text: valid UTF-8 must come back
// unchanged from the tokens (a multiword token as written) and their single blanks; invalid UTF-8
// must give an Error. PARLUNE_FUZZ_MODEL may name another model folder to fuzz (one whose
// tokenizer learnt more of a language than the tiny English fixture teaches).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/utf8.h"
#include "fuzz_support.h"
#include "parlune/nlp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto nlp = [] {
    const char* model = std::getenv("PARLUNE_FUZZ_MODEL");
    return parlune::Pipeline::load(model && *model ? model : parlune::fuzz::tiny_model());
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const bool valid = !parlune::detail::find_invalid_utf8(text);
  try {
    const auto tokens = (*nlp)(text);
    if (!valid) std::abort();
    std::string rebuilt;
    for (size_t i = 0; i < tokens.size();) {
      const auto [written, count] = parlune::written_token(tokens, i);
      for (size_t k = i; k < i + count; ++k)
        if (tokens[k].text.empty()) std::abort();
      rebuilt += written;
      i += count;
      if (tokens[i - 1].space_after) rebuilt += ' ';
    }
    if (rebuilt != text) std::abort();
  } catch (const parlune::Error&) {
    if (valid) std::abort();
  }
  return 0;
}
