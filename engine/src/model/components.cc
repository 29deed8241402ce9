#include "model/components.h"

#include <filesystem>

#include "lemmatizer/attribute_ruler.h"
#include "lemmatizer/lemmatizer.h"
#include "parlune/nlp.h"
#include "tagger/tagger.h"
#if __has_include("morphologizer.h")
#include "morphologizer.h"
#define PARLUNE_HAS_MORPHOLOGIZER 1
#endif

namespace parlune::detail {
namespace {

template <class C>
struct Kind {
  static std::unique_ptr<Component> load(const std::string& path) { return C::load(path); }
  static std::vector<std::string> train(const std::vector<ConlluSentence>& train,
                                        const std::vector<ConlluSentence>& dev,
                                        const std::string& path, std::ostream& log) {
    auto c = C::train(train, dev, log);
    c->save(path);
    return c->labels();
  }
};

struct Entry {
  const char* name;
  std::unique_ptr<Component> (*load)(const std::string& path);
  std::vector<std::string> (*train)(const std::vector<ConlluSentence>&,
                                    const std::vector<ConlluSentence>&, const std::string&,
                                    std::ostream&);
};

template <class C>
constexpr Entry entry() {
  return {C::kName, &Kind<C>::load, &Kind<C>::train};
}

const Entry kComponents[] = {
    entry<Tagger>(),
    entry<AttributeRuler>(),
    entry<Lemmatizer>(),
#ifdef PARLUNE_HAS_MORPHOLOGIZER
    entry<Morphologizer>(),
#endif
};

const Entry* find(std::string_view name) {
  for (const Entry& e : kComponents)
    if (name == e.name) return &e;
  return nullptr;
}

}  // namespace

bool is_known_component(std::string_view name) { return find(name) != nullptr; }

std::string component_file(const std::string& dir, const std::string& name) {
  return (std::filesystem::path(dir) / (name + ".bin")).string();
}

std::unique_ptr<Component> load_component(const std::string& name, const std::string& dir) {
  const Entry* e = find(name);
  if (!e) throw Error("This engine has no component '" + name + "'.");
  return e->load(component_file(dir, name));
}

std::vector<std::string> train_component(const std::string& name,
                                         const std::vector<ConlluSentence>& train,
                                         const std::vector<ConlluSentence>& dev,
                                         const std::string& dir, std::ostream& log) {
  const Entry* e = find(name);
  if (!e) throw Error("This engine cannot train a component '" + name + "'.");
  return e->train(train, dev, component_file(dir, name), log);
}

}  // namespace parlune::detail
