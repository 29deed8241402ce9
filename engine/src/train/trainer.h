// Training a model folder from a treebank (train_model in parlune/train.h).
#pragma once

#include <string>
#include <vector>

#include "parlune/train.h"

namespace parlune::detail {

// The components a new model of `lang` gets, in pipeline order.
std::vector<std::string> default_pipeline(const std::string& lang);

// The licence named in LICENSE.txt beside the training file, as a short name such as
// "CC BY-SA 4.0": the first known licence its text names, else its first line; "unknown"
// without that file.
std::string license_of(const std::string& train_path);

// Trains the component `name` of the model folder o.out_dir again from o's data, as
// train_model() would, and refreshes meta.json: that component's labels and the accuracy
// figures. The other files stay as they are.
void retrain_component(const TrainOptions& o, const std::string& name, std::ostream& log);

}  // namespace parlune::detail
