// Treebank sentences as a model's own taggers tag them, for components that choose their
// options on dev data with the tags they will get in use.
#pragma once

#include <string>
#include <vector>

#include "base/conllu.h"

namespace parlune::detail {

// `sentences` with the UPOS, XPOS and FEATS that the components `taggers` saved in `dir`
// give their words (gold tokens), run in that order; a component without a file there is
// skipped. Throws Error when a file there cannot be read.
std::vector<ConlluSentence> with_predicted_tags(const std::vector<ConlluSentence>& sentences,
                                                const std::string& dir,
                                                const std::vector<std::string>& taggers);

}  // namespace parlune::detail
