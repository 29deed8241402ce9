// Stem alternations of the training data ("Bücher" -> "Buch", "fährt" -> "fahren", "psów" ->
// "pies"): a change of one or two characters inside the stem, before characters that form
// and lemma share.
#include <algorithm>
#include <map>

#include "base/text_features.h"
#include "base/utf8.h"
#include "lemmatizer/lemma_rules.h"
#include "lemmatizer/lemma_keys.h"
#include "lemmatizer/lemmatizer.h"

namespace parlune::detail {
namespace {

// The first `chars` characters of `s` from byte `at`.
std::string_view chars_at(std::string_view s, size_t at, size_t chars) {
  return s.substr(at, prefix_bytes(s.substr(at), chars));
}

// Characters that `a` and `b` share at their start.
size_t shared_chars(std::string_view a, std::string_view b) {
  const size_t n = common_prefix_bytes(a, b);
  return char_count(a.substr(0, n));
}

// The alternation that turns `form` into `lemma` where they first differ: `from` (0 to 2
// characters of the form) becomes `to` (0 to 2 of the lemma), chosen so that most of what
// follows agrees (at least 2 characters, or all that is left of the lemma); false when no
// such change exists.
bool alternation_of(std::string_view form, std::string_view lemma, std::string& from,
                    std::string& to) {
  const size_t p = common_prefix_bytes(form, lemma);
  if (p == 0) return false;  // a change at the front is no stem alternation
  const std::string_view f = form.substr(p), l = lemma.substr(p);
  size_t best = 0;
  for (size_t a = 0; a <= 2; ++a) {
    for (size_t b = 0; b <= 2; ++b) {
      const std::string_view x = chars_at(f, 0, a), y = chars_at(l, 0, b);
      if ((a == 0 && b == 0) || char_count(x) != a || char_count(y) != b) continue;
      const std::string_view fx = f.substr(x.size()), ly = l.substr(y.size());
      const size_t shared = shared_chars(fx, ly);
      if (shared == 0 || (shared < 2 && shared < char_count(ly)) || shared <= best) continue;
      best = shared;
      from.assign(x);
      to.assign(y);
    }
  }
  return best > 0;
}

}  // namespace

void Lemmatizer::learn_alternations(const std::set<TypePair>& pairs) {
  // Word types per (alternation, POS); an alternation serves the POS it was seen with often.
  std::map<std::pair<std::string, std::string>, std::map<uint32_t, uint32_t>> counts;
  std::string from, to;
  for (const TypePair& t : pairs)
    if (alternation_of(t.form, t.lemma, from, to)) counts[{from, to}][t.pos]++;
  std::vector<std::pair<uint32_t, StemAlternation>> ranked;
  for (const auto& [change, per_pos] : counts) {
    StemAlternation alternation{change.first, change.second, 0};
    uint32_t types = 0;
    for (const auto& [pos, n] : per_pos) types += n;
    for (const auto& [pos, n] : per_pos)
      if (n >= kMinAlternationTypes) alternation.pos |= pos;
    if (alternation.pos && types >= kMinAlternationTypes) ranked.push_back({types, alternation});
  }
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  if (ranked.size() > kMaxAlternations) ranked.resize(kMaxAlternations);
  alternations_.clear();
  for (const auto& [n, alternation] : ranked) alternations_.push_back(alternation);
}

void Lemmatizer::find_identity_scripts() {
  identity_ = identity_lower_ = KeyTable::kMissing;
  for (uint32_t i = 0; i < scripts_.size(); ++i) {
    const EditScript& s = scripts_[i];
    if (s.has_front() || s.strip != 0 || !s.append.empty()) continue;
    (s.lower ? identity_lower_ : identity_) = i;
  }
}

}  // namespace parlune::detail
