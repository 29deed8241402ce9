// The "lemmatizer" component.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "base/component.h"
#include "base/conllu.h"
#include "base/key_table.h"
#include "base/lexicon.h"
#include "lemmatizer/lemma_rules.h"

namespace parlune::detail {

class Lemmatizer final : public Component {
 public:
  static constexpr const char* kName = "lemmatizer";

  // Learns from the training sentences and, when given, an outside lexicon's lemmas (kept
  // where the learnt suffix rules would miss them, e.g. "geese" -> "goose"); `dev` serves
  // model selection only. Lemmas that fail plausible_lemma are never learnt. Deterministic.
  // Progress lines go to `log`.
  static std::unique_ptr<Lemmatizer> train(const std::vector<ConlluSentence>& train,
                                           const std::vector<ConlluSentence>& dev,
                                           const Lexicon& lexicon, std::ostream& log);
  static std::unique_ptr<Lemmatizer> train(const std::vector<ConlluSentence>& train,
                                           const std::vector<ConlluSentence>& dev,
                                           std::ostream& log) {
    return Lemmatizer::train(train, dev, Lexicon(), log);
  }
  // Reads the payload written by write(); throws Error (via `in`) when it is malformed.
  static std::unique_ptr<Lemmatizer> read(BinaryReader& in);
  void write(BinaryWriter& out) const override;

  std::string_view name() const override { return kName; }
  const std::vector<std::string>& labels() const override;
  void process(Doc& doc) const override;

 private:
  Lemmatizer() = default;
  // The lemma of `form` given its tag key (see lemmatizer.cc).
  void lemmatize(std::string_view form, uint64_t tag, std::string& lower, std::string& out) const;
  // The script the suffix rules choose for a lower-cased form, or KeyTable::kMissing.
  uint32_t suffix_script(std::string_view lower, uint64_t tag) const;

  std::vector<EditScript> scripts_;
  KeyTable exact_;   // (form, tag) -> script; also tried with the lower-cased form
  KeyTable suffix_;  // (tag, lower-cased suffix) -> script, for unseen words
};

}  // namespace parlune::detail
