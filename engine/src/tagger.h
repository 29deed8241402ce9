// The "tagger" component.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "component.h"
#include "conllu.h"

namespace parlune::detail {

class Tagger final : public Component {
 public:
  static constexpr const char* kName = "tagger";
  static constexpr const char* kFile = "tagger.bin";

  // Learns from the training sentences; `dev` serves model selection only. Deterministic.
  // Progress lines go to `log`.
  static std::unique_ptr<Tagger> train(const std::vector<ConlluSentence>& train,
                                     const std::vector<ConlluSentence>& dev, std::ostream& log);
  // Throws Error naming the file when it is missing, damaged or of another format.
  static std::unique_ptr<Tagger> load(const std::string& path);
  void save(const std::string& path) const;

  std::string_view name() const override { return kName; }
  const std::vector<std::string>& labels() const override;
  void process(Doc& doc) const override;

 private:
  Tagger() = default;
};

}  // namespace parlune::detail
