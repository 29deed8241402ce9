// Fuzzes model loading: the input replaces one file of a valid model folder, then the model
// is loaded and, when that succeeds, run. Loading must end in a clean Error or a working
// pipeline, never a crash.
//
// Input: one selector byte (which file), then for meta.json its bytes, and for a binary
// component file its kind (4 bytes), format version (4 bytes, little-endian) and payload.
// The size and checksum fields are filled in here, so that the parsers behind them are
// reached. Seeds: fuzz/README.md.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/binary_io.h"
#include "fuzz_support.h"
#include "parlune/nlp.h"

namespace {

namespace fs = std::filesystem;

const char* const kFiles[] = {"meta.json",           "tokenizer.bin",     "tagger.bin",
                              "attribute_ruler.bin", "morphologizer.bin", "lemmatizer.bin",
                              "senter.bin"};
constexpr size_t kFileCount = sizeof kFiles / sizeof kFiles[0];

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& p, const std::string& data) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path model = parlune::fuzz::tiny_model();
  if (size < 1) return 0;
  const size_t which = data[0] % kFileCount;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const fs::path file = model / kFiles[which];
  const std::string original = read_file(file);

  std::string content = rest;
  if (which > 0) {
    if (rest.size() < 8) return 0;
    uint32_t version = 0;
    for (int i = 0; i < 4; ++i) version |= uint32_t(static_cast<uint8_t>(rest[4 + i])) << (8 * i);
    parlune::detail::BinaryWriter w;
    w.bytes(std::string_view(rest).substr(8));
    content = w.image(rest.substr(0, 4), version);
  }
  write_file(file, content);
  try {
    const auto nlp = parlune::Pipeline::load(model.string());
    (*nlp)("The cats don't sit on 3.5 mats -- see www.example.com, Mr. Smith!  \t\nOK?");
    nlp->tag_words({"A", "dog", "."});
    for (const auto& name : nlp->component_names()) nlp->labels(name);
  } catch (const parlune::Error&) {
    // A clean refusal is the expected outcome for most inputs.
  }
  write_file(file, original);
  return 0;
}
