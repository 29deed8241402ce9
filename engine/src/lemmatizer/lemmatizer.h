// The "lemmatizer" component.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "base/component.h"
#include "base/conllu.h"
#include "base/key_table.h"
#include "lemmatizer/lemma_rules.h"

namespace parlune::detail {

class Lemmatizer final : public Component {
 public:
  static constexpr const char* kName = "lemmatizer";
  static constexpr const char* kFile = "lemmatizer.bin";

  // Learns from the training sentences; `dev` serves model selection only. Deterministic.
  // Progress lines go to `log`.
  static std::unique_ptr<Lemmatizer> train(const std::vector<ConlluSentence>& train,
                                           const std::vector<ConlluSentence>& dev,
                                           std::ostream& log);
  // Throws Error naming the file when it is missing, damaged or of another format.
  static std::unique_ptr<Lemmatizer> load(const std::string& path);
  // Same from a file image in memory (`name` names it in messages); with `check_crc` false
  // the checksum is not verified, so that fuzzers reach the parser.
  static std::unique_ptr<Lemmatizer> load_image(std::string image, const std::string& name,
                                                bool check_crc = true);
  void save(const std::string& path) const;

  std::string_view name() const override { return kName; }
  const std::vector<std::string>& labels() const override;
  void process(Doc& doc) const override;

 private:
  Lemmatizer() = default;
  static std::unique_ptr<Lemmatizer> read(BinaryReader& in);
  // The lemma of `form` given its tag key (see lemmatizer.cc).
  void lemmatize(std::string_view form, uint64_t tag, std::string& lower, std::string& out) const;

  std::vector<EditScript> scripts_;
  KeyTable exact_;   // (form, tag) -> script; also tried with the lower-cased form
  KeyTable suffix_;  // (tag, lower-cased suffix) -> script, for unseen words
};

}  // namespace parlune::detail
