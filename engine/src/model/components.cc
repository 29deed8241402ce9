#include "model/components.h"

#include <filesystem>

#include "base/platform.h"
#include "base/binary_io.h"
#include "lemmatizer/attribute_ruler.h"
#include "lemmatizer/lemmatizer.h"
#include "model/predicted_tags.h"
#include "morphologizer/morphologizer.h"
#include "parlune/nlp.h"
#include "senter/senter.h"
#include "tagger/tagger.h"
#include "tokenizer/tokenizer.h"

namespace parlune::detail {
namespace {

using Sentences = std::vector<ConlluSentence>;

struct Entry {
  const char* name;
  const char* kind;  // the four-letter kind of its file
  uint32_t format;   // the one file format of this engine version
  std::unique_ptr<Component> (*read)(BinaryReader& in);
  std::unique_ptr<Component> (*train)(const Sentences& train, const Sentences& dev,
                                      const Lexicon& lexicon, std::ostream& log);
};

template <class C>
std::unique_ptr<Component> read_as(BinaryReader& in) {
  return C::read(in);
}

// Components that learn from an outside lexicon take it; the others do without.
template <class C>
auto train_with(const Sentences& train, const Sentences& dev, const Lexicon& lexicon,
                std::ostream& log, int) -> decltype(C::train(train, dev, lexicon, log)) {
  return C::train(train, dev, lexicon, log);
}
template <class C>
auto train_with(const Sentences& train, const Sentences& dev, const Lexicon&, std::ostream& log,
                long) {
  return C::train(train, dev, log);
}

template <class C>
std::unique_ptr<Component> train_as(const Sentences& train, const Sentences& dev,
                                    const Lexicon& lexicon, std::ostream& log) {
  return train_with<C>(train, dev, lexicon, log, 0);
}

// The tokenizer has nothing to choose on dev data.
template <>
std::unique_ptr<Component> train_as<Tokenizer>(const Sentences& train, const Sentences&,
                                               const Lexicon& lexicon, std::ostream& log) {
  return std::make_unique<Tokenizer>(Tokenizer::train(train, lexicon, log));
}

template <class C>
constexpr Entry entry(const char* kind, uint32_t format) {
  return {C::kName, kind, format, &read_as<C>, &train_as<C>};
}

// Every model file of this engine version and its one format. A change to what a file holds
// or to how a component reads it bumps its format and takes a new engine minor version.
const Entry kComponents[] = {
    entry<Tokenizer>("TOKN", 4),      entry<Senter>("SENT", 3),     entry<Tagger>("TAGR", 1),
    entry<AttributeRuler>("ATTR", 1), entry<Lemmatizer>("LEMM", 4), entry<Morphologizer>("MORF", 1),
};

const Entry* find(std::string_view name) {
  for (const Entry& e : kComponents)
    if (name == e.name) return &e;
  return nullptr;
}

const Entry& known(std::string_view name) {
  const Entry* e = find(name);
  if (!e) throw Error("This engine has no component '" + std::string(name) + "'.");
  return *e;
}

std::unique_ptr<Component> read_whole(const Entry& e, BinaryReader& in) {
  auto component = e.read(in);
  in.expect_end();
  return component;
}

}  // namespace

bool is_known_component(std::string_view name) {
  return find(name) != nullptr && name != Tokenizer::kName;
}

std::string component_file(const std::string& dir, const std::string& name) {
  return platform::path_in(dir, name + ".bin");
}

std::unique_ptr<Component> load_component(const std::string& name, const std::string& dir) {
  const Entry& e = known(name);
  BinaryReader in(component_file(dir, name), e.kind, e.format);
  return read_whole(e, in);
}

std::unique_ptr<Tokenizer> load_tokenizer(const std::string& dir) {
  return std::unique_ptr<Tokenizer>(
      static_cast<Tokenizer*>(load_component(Tokenizer::kName, dir).release()));
}

std::unique_ptr<Component> read_component_image(const std::string& name, std::string image,
                                                const std::string& file_name, bool check_crc) {
  const Entry& e = known(name);
  BinaryReader in(std::move(image), file_name, e.kind, e.format, check_crc);
  return read_whole(e, in);
}

std::string component_image(std::string_view name, const BinaryWriter& payload) {
  const Entry& e = known(name);
  return payload.image(e.kind, e.format);
}

void save_component(const Component& component, const std::string& dir) {
  const Entry& e = known(component.name());
  BinaryWriter out;
  component.write(out);
  out.save(component_file(dir, e.name), e.kind, e.format);
}

std::vector<std::string> train_component(const std::string& name, const Sentences& train,
                                         const Sentences& dev, const Lexicon& lexicon,
                                         const std::string& dir, std::ostream& log) {
  const Entry& e = known(name);
  // The lemmatizer chooses among its options on dev words tagged by the model's own tagger
  // and morphologizer, as they will be in use: gold tags hide the cost of a wrong POS.
  const bool predicted = name == Lemmatizer::kName;
  const auto component =
      predicted ? e.train(train,
                          with_predicted_tags(dev, dir, {Tagger::kName, AttributeRuler::kName,
                                                         Morphologizer::kName}),
                          lexicon, log)
                : e.train(train, dev, lexicon, log);
  save_component(*component, dir);
  return component->labels();
}

}  // namespace parlune::detail
