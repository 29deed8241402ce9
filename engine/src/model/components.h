// The pipeline components this engine knows, by name, and their files.
//
// Every component lives in "<model dir>/<name>.bin", a model file (base/binary_io.h) whose
// kind and format version the registry holds; the component reads and writes its payload.
// The tokenizer ("tokenizer") is a component of every model, always on, that no pipeline
// list names.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/component.h"
#include "base/conllu.h"
#include "base/lexicon.h"

namespace parlune::detail {

class Tokenizer;

// True when this engine can load and run a pipeline component of that name (the tokenizer
// is none).
bool is_known_component(std::string_view name);
// Loads the component `name` from its file in `dir`; throws Error naming the file.
std::unique_ptr<Component> load_component(const std::string& name, const std::string& dir);
// Loads the tokenizer from its file in `dir`; throws Error naming the file.
std::unique_ptr<Tokenizer> load_tokenizer(const std::string& dir);
// Reads the component `name` from a file image in memory (`file_name` names it in messages).
// With `check_crc` false the checksum is not verified, so that fuzzers reach the parsers.
std::unique_ptr<Component> read_component_image(const std::string& name, std::string image,
                                                const std::string& file_name,
                                                bool check_crc = true);
// The whole file image of component `name` around `payload`, with the kind and format this
// engine writes (tests and fuzzers).
std::string component_image(std::string_view name, const BinaryWriter& payload);
// Writes `component` to its file in `dir`; throws Error on failure.
void save_component(const Component& component, const std::string& dir);
// Trains the component `name` (with the outside lexicon where it uses one) and saves it into
// `dir`; returns its labels.
std::vector<std::string> train_component(const std::string& name,
                                         const std::vector<ConlluSentence>& train,
                                         const std::vector<ConlluSentence>& dev,
                                         const Lexicon& lexicon, const std::string& dir,
                                         std::ostream& log);
// File of a component: "<dir>/<name>.bin".
std::string component_file(const std::string& dir, const std::string& name);

}  // namespace parlune::detail
