#include "model/predicted_tags.h"

#include <filesystem>
#include <memory>

#include "base/char_class.h"
#include "base/platform.h"
#include "model/components.h"

namespace parlune::detail {

std::vector<ConlluSentence> with_predicted_tags(const std::vector<ConlluSentence>& sentences,
                                                const std::string& dir,
                                                const std::vector<std::string>& taggers) {
  std::vector<std::unique_ptr<Component>> components;
  for (const std::string& name : taggers) {
    std::error_code ec;
    if (std::filesystem::exists(platform::utf8_path(component_file(dir, name)), ec))
      components.push_back(load_component(name, dir));
  }
  std::vector<ConlluSentence> out = sentences;
  if (components.empty()) return out;
  for (ConlluSentence& s : out) {
    const std::vector<size_t> indexes = s.word_indexes();
    Doc doc;
    doc.tokens.resize(indexes.size());
    doc.is_space.resize(indexes.size());
    for (size_t i = 0; i < indexes.size(); ++i) {
      doc.tokens[i].text = s.lines[indexes[i]].cols[FORM];
      doc.tokens[i].space_after = i + 1 < indexes.size();
      doc.is_space[i] = is_white_space(doc.tokens[i].text);
    }
    for (const auto& c : components) c->process(doc);
    for (size_t i = 0; i < indexes.size(); ++i) {
      auto& cols = s.lines[indexes[i]].cols;
      const Token& t = doc.tokens[i];
      cols[UPOS] = t.pos.empty() ? "_" : t.pos;
      cols[XPOS] = t.tag.empty() ? "_" : t.tag;
      cols[FEATS] = t.morph.empty() ? "_" : t.morph;
    }
  }
  return out;
}

}  // namespace parlune::detail
