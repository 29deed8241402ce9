// Training a model folder from a treebank (train_model in parlune/train.h).
#pragma once

#include <string>
#include <vector>

#include "parlune/train.h"

namespace parlune::detail {

// The components a new model of `lang` gets, in pipeline order.
std::vector<std::string> default_pipeline(const std::string& lang);

}  // namespace parlune::detail
