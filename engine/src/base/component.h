// Pipeline components and the document they work on.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/binary_io.h"
#include "base/word_description.h"
#include "parlune/nlp.h"

namespace parlune::detail {

// A text being processed: the text, the tokenizer's tokens plus working fields that components
// pass on to later components.
struct Doc {
  std::string_view text;  // valid UTF-8, read by the tokenizer
  std::vector<Token> tokens;
  std::vector<unsigned char> is_space;  // 1 for white-space tokens (pos "SPACE", tag "_SP")
  std::vector<std::string> pos_guess;   // UPOS predicted with the tag, for the attribute ruler
  TextWords words;                      // see described_words()
  const DescriptionCache* descriptions = nullptr;  // frequent forms described at load time
};

// The words of `doc`, described by the first component that asks for them.
const TextWords& described_words(Doc& doc);

// A trained pipeline stage. Immutable after loading; process() must be thread-safe.
// Its file (kind, version, checksum) is handled by the component registry
// (model/components.h); a component reads and writes only its payload.
class Component {
 public:
  virtual ~Component() = default;
  virtual std::string_view name() const = 0;
  virtual const std::vector<std::string>& labels() const = 0;
  virtual void process(Doc& doc) const = 0;
  // Writes the payload that the component's static read(BinaryReader&) reads back.
  virtual void write(BinaryWriter& out) const = 0;
};

}  // namespace parlune::detail
