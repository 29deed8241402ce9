#include "morphologizer/morphologizer.h"

namespace parlune::detail {

Morphologizer::Morphologizer(std::unique_ptr<Tagger> model) : model_(std::move(model)) {
  for (uint32_t c = 0; c < model_->classes(); ++c) {
    const std::string& feats = model_->fine_of(c);
    labels_.push_back("POS=" + model_->coarse_of(c) + (feats == "_" ? "" : "|" + feats));
  }
}

void Morphologizer::process(Doc& doc) const {
  Tagger::Scratch scratch;
  model_->predict(doc, true, scratch);
  for (size_t k = 0; k < scratch.where.size(); ++k) {
    Token& t = doc.tokens[scratch.where[k]];
    const uint32_t label = scratch.predicted[k];
    if (t.pos.empty()) t.pos = model_->coarse_of(label);
    const std::string& feats = model_->fine_of(label);
    t.morph = feats == "_" ? std::string() : feats;
  }
}

std::unique_ptr<Morphologizer> Morphologizer::train(const std::vector<ConlluSentence>& train,
                                                    const std::vector<ConlluSentence>& dev,
                                                    std::ostream& log) {
  return std::unique_ptr<Morphologizer>(
      new Morphologizer(Tagger::train(train, dev, log, TagTarget::kFeatures)));
}

void Morphologizer::write(BinaryWriter& out) const { model_->write(out); }

std::unique_ptr<Morphologizer> Morphologizer::read(BinaryReader& in) {
  return std::unique_ptr<Morphologizer>(new Morphologizer(Tagger::read(in)));
}

}  // namespace parlune::detail
