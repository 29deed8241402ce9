// The "morphologizer" component: morphological features (and the coarse POS where no
// earlier component set it), predicted as one label such as "POS=NOUN|Number=Sing".
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "base/component.h"
#include "base/conllu.h"
#include "tagger/tagger.h"

namespace parlune::detail {

class Morphologizer final : public Component {
 public:
  static constexpr const char* kName = "morphologizer";

  // Learns from the training sentences; `dev` serves model selection only. Deterministic.
  // Progress lines go to `log`.
  static std::unique_ptr<Morphologizer> train(const std::vector<ConlluSentence>& train,
                                              const std::vector<ConlluSentence>& dev,
                                              std::ostream& log);
  // Reads the payload written by write(); throws Error (via `in`) when it is malformed.
  static std::unique_ptr<Morphologizer> read(BinaryReader& in);
  void write(BinaryWriter& out) const override;

  std::string_view name() const override { return kName; }
  const std::vector<std::string>& labels() const override { return labels_; }
  // Keeps the coarse POS a word already has (from the tagger) where the model knows it, and
  // chooses the features among those seen with that POS.
  void process(Doc& doc) const override;

 private:
  explicit Morphologizer(std::unique_ptr<Tagger> model);

  std::unique_ptr<Tagger> model_;    // joint labels: coarse POS + features
  std::vector<std::string> labels_;  // per joint label, "POS=NOUN|Number=Sing"
};

}  // namespace parlune::detail
