#include "model/typographic_forms.h"

#include "base/typographic.h"
#include "tagger/tagger.h"

namespace parlune::detail {
namespace {

// Bytes that start the characters typographic_alternatives() looks at.
bool may_have_alternatives(const std::string& text) {
  for (char c : text) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b == 0xE2 || b == 0xC2 || b == 0xCA || c == '\'' || c == '"' || c == '-' || c == '.' ||
        c == '`')
      return true;
  }
  return false;
}

}  // namespace

void TypographicForms::read_as_plain(Doc& doc, const Tagger* tagger) {
  written_.clear();
  for (size_t i = 0; i < doc.tokens.size(); ++i) {
    if (i < doc.is_space.size() && doc.is_space[i]) continue;
    Token& t = doc.tokens[i];
    if (!may_have_alternatives(t.text)) continue;
    typographic_alternatives(t.text, alternatives_);
    if (alternatives_.empty() || (tagger && tagger->knows(t.text))) continue;
    const std::string* chosen = nullptr;
    for (const auto& a : alternatives_)
      if (!tagger || tagger->knows(a)) {
        chosen = &a;
        break;
      }
    if (!chosen) {
      // Unknown either way: an apostrophe reads best as the plain one (affixes, shapes).
      if (!has_typographic_apostrophe(t.text)) continue;
      chosen = &alternatives_.front();
    }
    written_.emplace_back(i, std::move(t.text));
    t.text = *chosen;
  }
}

void TypographicForms::give_back(Doc& doc) {
  for (auto& [i, text] : written_) {
    Token& t = doc.tokens[i];
    if (t.lemma == t.text) t.lemma = text;
    t.text = std::move(text);
  }
  written_.clear();
}

}  // namespace parlune::detail
