// The pipeline components this engine knows, by name.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/component.h"
#include "base/conllu.h"

namespace parlune::detail {

// True when this engine can load and run a component of that name.
bool is_known_component(std::string_view name);
// Loads the component `name` from its file `<dir>/<name>.bin`; throws Error naming the file.
std::unique_ptr<Component> load_component(const std::string& name, const std::string& dir);
// Trains the component `name` and saves it into `dir`; returns its labels.
std::vector<std::string> train_component(const std::string& name,
                                         const std::vector<ConlluSentence>& train,
                                         const std::vector<ConlluSentence>& dev,
                                         const std::string& dir, std::ostream& log);
// File name of a component: "<name>.bin".
std::string component_file(const std::string& dir, const std::string& name);

}  // namespace parlune::detail
