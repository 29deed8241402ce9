// The "attribute_ruler" component.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "base/component.h"
#include "base/conllu.h"
#include "base/key_table.h"

namespace parlune::detail {

class AttributeRuler final : public Component {
 public:
  static constexpr const char* kName = "attribute_ruler";

  // Learns from the training sentences; `dev` serves model selection only. Deterministic.
  // Progress lines go to `log`.
  static std::unique_ptr<AttributeRuler> train(const std::vector<ConlluSentence>& train,
                                               const std::vector<ConlluSentence>& dev,
                                               std::ostream& log);
  // Reads the payload written by write(); throws Error (via `in`) when it is malformed.
  static std::unique_ptr<AttributeRuler> read(BinaryReader& in);
  void write(BinaryWriter& out) const override;

  std::string_view name() const override { return kName; }
  const std::vector<std::string>& labels() const override;
  void process(Doc& doc) const override;

 private:
  AttributeRuler() = default;

  std::vector<std::string> pos_names_;  // coarse POS names
  KeyTable by_tag_;                     // tag hash -> most frequent POS
  KeyTable exceptions_;                 // (lower-cased word, tag) hash -> POS, where it differs
};

}  // namespace parlune::detail
