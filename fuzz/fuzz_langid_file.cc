// Fuzzes the language identifier's file: the input is read as an identifier file and, when
// that succeeds, the identifier is run on a few texts. Reading must end in a clean Error or
// a working identifier, never a crash or an allocation beyond the file's limits.
//
// Input: a first byte, even: the rest is the payload, framed here with the identifier's kind,
// format, size and checksum so that the parser behind them is reached; odd: the rest is the
// whole file image as it is. Seeds: fuzz/README.md.
#include <cstdint>
#include <string>

#include "base/binary_io.h"
#include "langid/langid_tables.h"
#include "parlune/langid.h"
#include "parlune/nlp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string image = rest;
  if (data[0] % 2 == 0) {
    parlune::detail::BinaryWriter w;
    w.bytes(rest);
    image = w.image(parlune::detail::kLangIdKind, parlune::detail::kLangIdFormat);
  }
  try {
    const auto identifier = parlune::LanguageIdentifier::from_image(image, "fuzz.bin");
    for (const char* text : {"The weather was lovely, so we walked along the river.",
                             "Вчера мы ходили в театр, а потом гуляли.", "ab", "12 345 x=1",
                             "Ήταν ΆΓΙΟΣ Ողջույն ƠỚ Ștefan l’homme"}) {
      const parlune::LanguageGuess guess = identifier->identify(text);
      if (guess.known() && !(guess.confidence >= 0 && guess.confidence <= 1)) __builtin_trap();
    }
    identifier->memory_size();
  } catch (const parlune::Error&) {
    // A clean refusal is the expected outcome for most inputs.
  }
  return 0;
}
