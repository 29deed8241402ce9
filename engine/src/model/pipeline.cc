#include <algorithm>
#include <filesystem>

#include "base/platform.h"
#include "base/char_class.h"
#include "base/utf8.h"
#include "model/components.h"
#include "model/model_meta.h"
#include "model/typographic_forms.h"
#include "parlune/nlp.h"
#include "tagger/tagger.h"
#include "tokenizer/tokenizer.h"

namespace parlune {

using detail::Component;
using detail::Doc;

class PipelineImpl {
 public:
  struct Stage {
    std::string name;
    std::unique_ptr<Component> component;  // null for a disabled component this engine lacks
    std::vector<std::string> labels;       // from meta.json when there is no component
    bool enabled = false;
  };

  ModelInfo info;
  std::unique_ptr<Component> tokenizer;  // always on, named by no pipeline list
  std::vector<Stage> stages;

  const Stage* find(std::string_view name) const {
    for (const auto& s : stages)
      if (s.name == name) return &s;
    return nullptr;
  }

  // Frequent forms described once, for every component that scores words.
  detail::DescriptionCache descriptions;
  // The forms the model knows, for words written with typographic characters.
  const detail::Tagger* known_forms = nullptr;

  void run(Doc& doc) const {
    doc.descriptions = &descriptions;
    detail::TypographicForms typographic;
    typographic.read_as_plain(doc, known_forms);
    for (const auto& s : stages)
      if (s.enabled) s.component->process(doc);
    typographic.give_back(doc);
  }
};

namespace {

void check_engine(const detail::ModelMeta& meta) {
  const std::string ours = detail::major_minor(engine_version());
  if (detail::major_minor(meta.engine_version) != ours)
    throw Error("The model " + meta.key() + " was made for engine " + meta.engine_version +
                "; this engine is " + engine_version() + ".");
}

std::unique_ptr<PipelineImpl> load_model(const std::string& model_dir,
                                         const std::vector<std::string>& disabled) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(platform::utf8_path(model_dir), ec))
    throw Error("The model folder " + model_dir + " does not exist.");
  const detail::ModelMeta meta = detail::read_meta(model_dir);
  check_engine(meta);

  auto impl = std::make_unique<PipelineImpl>();
  impl->info = {meta.name, meta.lang, meta.version};
  impl->tokenizer = detail::load_component(detail::Tokenizer::kName, model_dir);
  for (const auto& name : meta.pipeline) {
    if (impl->find(name) || name == detail::Tokenizer::kName)
      throw Error("The model file " + platform::path_in(model_dir, "meta.json") +
                  " is broken: the component '" + name + "' is listed twice.");
    PipelineImpl::Stage stage;
    stage.name = name;
    const bool off = std::find(disabled.begin(), disabled.end(), name) != disabled.end();
    if (detail::is_known_component(name)) {
      stage.component = detail::load_component(name, model_dir);
      stage.labels = stage.component->labels();
      stage.enabled = !off;
    } else if (off) {
      auto it = meta.labels.find(name);
      if (it != meta.labels.end()) stage.labels = it->second;
    } else {
      throw Error("The model " + meta.key() + " needs the component '" + name +
                  "', which this engine does not have; load it with '" + name + "' disabled.");
    }
    impl->stages.push_back(std::move(stage));
  }
  if (const PipelineImpl::Stage* stage = impl->find(detail::Tagger::kName)) {
    if (const auto* tagger = dynamic_cast<const detail::Tagger*>(stage->component.get())) {
      impl->descriptions = detail::DescriptionCache(tagger->cached_forms());
      impl->known_forms = tagger;
    }
  }
  return impl;
}

}  // namespace

std::shared_ptr<const Pipeline> Pipeline::load(const std::string& model_dir,
                                               const std::vector<std::string>& disabled) {
  try {
    return std::shared_ptr<const Pipeline>(new Pipeline(load_model(model_dir, disabled)));
  } catch (const std::bad_alloc&) {
    throw Error("There is not enough memory to load the model " + model_dir + ".");
  }
}

Pipeline::Pipeline(std::unique_ptr<PipelineImpl> impl) : impl_(std::move(impl)) {}
Pipeline::~Pipeline() = default;

std::vector<Token> Pipeline::operator()(std::string_view text) const {
  if (auto bad = detail::find_invalid_utf8(text))
    throw Error("The text is not valid UTF-8 at byte offset " + std::to_string(*bad) + ".");
  Doc doc;
  doc.text = text;
  impl_->tokenizer->process(doc);
  impl_->run(doc);
  return std::move(doc.tokens);
}

std::vector<Token> Pipeline::tag_words(const std::vector<std::string>& words) const {
  Doc doc;
  doc.tokens.resize(words.size());
  doc.is_space.resize(words.size());
  for (size_t i = 0; i < words.size(); ++i) {
    if (auto bad = detail::find_invalid_utf8(words[i]))
      throw Error("Word " + std::to_string(i + 1) + " is not valid UTF-8 at byte offset " +
                  std::to_string(*bad) + ".");
    doc.tokens[i].text = words[i];
    doc.tokens[i].space_after = i + 1 < words.size();
    doc.is_space[i] = detail::is_white_space(words[i]);
  }
  impl_->run(doc);
  return std::move(doc.tokens);
}

std::vector<std::string> Pipeline::component_names() const {
  std::vector<std::string> out;
  for (const auto& s : impl_->stages) out.push_back(s.name);
  return out;
}

std::vector<std::string> Pipeline::enabled_components() const {
  std::vector<std::string> out;
  for (const auto& s : impl_->stages)
    if (s.enabled) out.push_back(s.name);
  return out;
}

bool Pipeline::has_component(std::string_view name) const { return impl_->find(name) != nullptr; }

const std::vector<std::string>& Pipeline::labels(std::string_view component) const {
  const PipelineImpl::Stage* s = impl_->find(component);
  if (!s) throw Error("The pipeline has no component '" + std::string(component) + "'.");
  return s->labels;
}

const ModelInfo& Pipeline::info() const { return impl_->info; }

bool Pipeline::knows_word(std::string_view word) const {
  const PipelineImpl::Stage* stage = impl_->find(detail::Tagger::kName);
  const auto* tagger =
      stage ? dynamic_cast<const detail::Tagger*>(stage->component.get()) : nullptr;
  return tagger && tagger->knows(word);
}

namespace {

bool is_blank_byte(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A cut after byte p - 1 that ends a sentence: ".", "!" or "?" (a closing quote or bracket
// may follow) and one blank, then no white space.
bool ends_sentence(std::string_view text, size_t p) {
  if (p < 2 || p >= text.size() || text[p - 1] != ' ' || is_blank_byte(text[p])) return false;
  size_t k = p - 2;
  if (k > 0 && (text[k] == '"' || text[k] == '\'' || text[k] == ')' || text[k] == ']')) --k;
  return text[k] == '.' || text[k] == '!' || text[k] == '?';
}

}  // namespace

size_t first_piece_length(std::string_view text, size_t max_bytes) {
  if (text.size() <= max_bytes) return text.size();
  const size_t limit = std::max<size_t>(max_bytes, 1);
  for (size_t p = limit; p > limit / 2; --p)
    if (ends_sentence(text, p)) return p;
  for (size_t p = limit; p >= 2; --p)
    if (text[p - 1] == ' ' && !is_blank_byte(text[p - 2])) return p;
  for (size_t p = limit; p >= 1; --p)
    if (is_blank_byte(text[p - 1])) return p;
  // No white space at all: cut before a UTF-8 lead byte, keeping at least one character.
  size_t p = limit;
  while (p > 0 && (static_cast<unsigned char>(text[p]) & 0xC0) == 0x80) --p;
  if (p > 0) return p;
  p = 1;
  while (p < text.size() && (static_cast<unsigned char>(text[p]) & 0xC0) == 0x80) ++p;
  return p;
}

}  // namespace parlune
