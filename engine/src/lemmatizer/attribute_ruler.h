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
  static constexpr const char* kFile = "attribute_ruler.bin";

  // Learns from the training sentences; `dev` serves model selection only. Deterministic.
  // Progress lines go to `log`.
  static std::unique_ptr<AttributeRuler> train(const std::vector<ConlluSentence>& train,
                                               const std::vector<ConlluSentence>& dev,
                                               std::ostream& log);
  // Throws Error naming the file when it is missing, damaged or of another format.
  static std::unique_ptr<AttributeRuler> load(const std::string& path);
  // Same from a file image in memory (`name` names it in messages); with `check_crc` false
  // the checksum is not verified, so that fuzzers reach the parser.
  static std::unique_ptr<AttributeRuler> load_image(std::string image, const std::string& name,
                                                    bool check_crc = true);
  void save(const std::string& path) const;

  std::string_view name() const override { return kName; }
  const std::vector<std::string>& labels() const override;
  void process(Doc& doc) const override;

 private:
  AttributeRuler() = default;
  static std::unique_ptr<AttributeRuler> read(BinaryReader& in);

  std::vector<std::string> pos_names_;  // coarse POS names
  KeyTable by_tag_;                     // tag hash -> most frequent POS
  KeyTable exceptions_;                 // (lower-cased word, tag) hash -> POS, where it differs
};

}  // namespace parlune::detail
