#include "lemmatizer/lemmatizer.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <set>

#include "base/hashing.h"
#include "base/text_features.h"
#include "base/utf8.h"
#include "lemmatizer/lemma_keys.h"
#include "parlune/nlp.h"

namespace parlune::detail {

// Words with a fine tag take the rules of that tag only (a tag seen without usable lemmas
// keeps its words as they are); proper nouns never take the lemma a form has as another
// part of speech ("Young" is not "young").
TagKeys Lemmatizer::keys(const std::string& tag, const std::string& pos, const std::string& feats) {
  const uint64_t tag_pos = hash_combine(hash_bytes(tag, 44), hash_bytes(pos, 45));
  return {{hash_combine(tag_pos, hash_bytes(feats, 46)), tag_pos, tag_key(tag, ""),
           tag_key("", pos), tag_key("", "")},
          pos == "PROPN" ? size_t{3} : size_t{5},
          tag.empty() ? size_t{5} : size_t{3}};
}

const std::vector<std::string>& Lemmatizer::labels() const {
  static const std::vector<std::string> kNone;
  return kNone;
}

void Lemmatizer::lemmatize(std::string_view form, std::string_view pos, const TagKeys& keys,
                           std::string& lower, std::string& out) const {
  lower_utf8(form, lower);
  const uint32_t script = find_known(form, lower, keys);
  if (script != KeyTable::kMissing) {
    if (!apply_script(scripts_[script], form, lower, out) || out.empty()) out.assign(form);
    return;
  }
  if (!joint_.empty() && lemmatize_compound(form, lower, pos, keys, out)) return;
  if (lemmatize_hyphenated(form, lower, pos, keys, out)) return;
  lemmatize_unseen(form, lower, pos, keys, out);
}

bool Lemmatizer::lemmatize_hyphenated(std::string_view form, std::string_view lower,
                                      std::string_view pos, const TagKeys& keys,
                                      std::string& out) const {
  const size_t hyphen = form.rfind('-');
  if (hyphen == std::string_view::npos || hyphen == 0 || hyphen + 1 == form.size()) return false;
  const std::string_view head = form.substr(0, hyphen + 1), tail = form.substr(hyphen + 1);
  std::string tail_lower, tail_lemma;
  lower_utf8(tail, tail_lower);
  TagKeys tail_keys = keys;
  tail_keys.count = std::min<size_t>(tail_keys.count, kKeysWithTags);
  const uint32_t script = find_known(tail, tail_lower, tail_keys);
  if (script != KeyTable::kMissing &&
      apply_script(scripts_[script], tail, tail_lower, tail_lemma) && !tail_lemma.empty()) {
    out.assign(head);
    out += tail_lemma;
    return true;
  }
  // The rest as an unseen word; the part before the hyphen keeps its case ("ATB-jobs").
  lemmatize_unseen(form, lower, pos, keys, out);
  if (out.size() > head.size() && lower_utf8(head) == out.substr(0, head.size()) &&
      out.compare(0, head.size(), head) != 0)
    out.replace(0, head.size(), head);
  return true;
}

uint32_t Lemmatizer::find_known(std::string_view form, std::string_view lower,
                                const TagKeys& keys) const {
  // The form's hashes serve every key of the chain.
  const uint64_t form_hash = hash_bytes(form, 1);
  const bool cased = lower != form;
  const uint64_t lower_hash = cased ? hash_bytes(lower, 1) : form_hash;
  for (size_t i = 0; i < keys.count; ++i) {
    uint32_t script = exact_.find(word_key_of_hash(form_hash, keys.keys[i]));
    if (script == KeyTable::kMissing && cased)
      script = exact_.find(word_key_of_hash(lower_hash, keys.keys[i]));
    if (script != KeyTable::kMissing) return script;
  }
  return KeyTable::kMissing;
}

void Lemmatizer::lemmatize_unseen(std::string_view form, std::string_view lower,
                                  std::string_view pos, const TagKeys& keys,
                                  std::string& out) const {
  if (lemmatize_after_front_cut(lower, keys, out)) return;
  std::vector<Candidate> candidates;
  const size_t best = unseen_candidates(form, lower, pos, keys, candidates);
  // A known lemma of the word's POS, as made or after a stem alternation; then the
  // classifier's best (or the rules' first) where its script is productive for the POS, and a
  // known lemma of another POS before or after those; else the form itself.
  auto first = [&candidates](auto&& credible) -> const Candidate* {
    for (const Candidate& c : candidates)
      if (credible(c)) return &c;
    return nullptr;
  };
  // A known lemma counts as written only: where the POS keeps the form's case, one made by
  // lower-casing the form's capital ("Netscape" -> "netscape") is not known.
  const std::string_view head = form.substr(0, prefix_bytes(form, 1));
  const bool capital = lower_utf8(head) != head && keeps_case(pos);
  auto known = [&](const Candidate& c, std::string_view of_pos) {
    return known_lemma(c.lemma, of_pos) && !(capital && c.lemma.compare(0, head.size(), head) != 0);
  };
  const Candidate* chosen = first([&](const Candidate& c) { return known(c, pos); });
  if (!chosen) {
    for (size_t i = 0; i < candidates.size() && i < kAlternatedCandidates; ++i)
      if (alternated_lemma(form, candidates[i].lemma, pos, out)) {
        mark_compound(pos, form, lower, out);
        return;
      }
  }
  auto any_pos = [&](const Candidate& c) { return known(c, ""); };
  if (!chosen && other_pos_first_) chosen = first(any_pos);
  // Without a POS there is nothing to judge productivity by: the candidates keep their order.
  auto productive = [&](const Candidate& c) {
    return pos.empty() || productivity(c.script, pos) >= kMinProductive;
  };
  if (!chosen && classifier_first_ && best < candidates.size() && productive(candidates[best]))
    chosen = &candidates[best];
  if (!chosen) chosen = first(productive);
  if (!chosen) chosen = first(any_pos);
  if (chosen)
    out = chosen->lemma;
  else
    conservative_lemma(form, lower, pos, out);
  mark_compound(pos, form, lower, out);
}

bool Lemmatizer::lemmatize_after_front_cut(std::string_view lower, const TagKeys& keys,
                                           std::string& out) const {
  if (prefix_.size() == 0) return false;
  uint32_t front = KeyTable::kMissing;
  if (classify(prefix_, true, lower, keys, &front, 1, kFirstRuleKey, 0) == 0) return false;
  std::string rest;
  if (!front_cut_allowed(scripts_[front], lower) ||
      !apply_script(scripts_[front], lower, lower, rest) || char_count(rest) < kMinLastPart)
    return false;
  const uint32_t script = find_known(rest, rest, keys);
  return script != KeyTable::kMissing && apply_script(scripts_[script], rest, rest, out) &&
         !out.empty();
}

size_t Lemmatizer::unseen_candidates(std::string_view form, std::string_view lower,
                                     std::string_view pos, const TagKeys& keys,
                                     std::vector<Candidate>& out) const {
  const size_t chars = char_count(lower);
  auto add = [&](const EditScript& script, uint32_t id) {
    if (script.strip + script.cut_front >= chars) return false;  // the whole word replaced
    if (!front_cut_allowed(script, lower)) return false;
    Candidate c{{}, id};
    if (!apply_script(script, form, lower, c.lemma) || c.lemma.empty()) return false;
    for (const Candidate& o : out)
      if (o.lemma == c.lemma) return true;
    out.push_back(std::move(c));
    return true;
  };
  // The rules of the keys from `first_key` to `end_key` (0: every rule key), longest suffix
  // first, each with the front cut of the prefix rules.
  uint32_t front = KeyTable::kMissing;
  if (prefix_.size()) classify(prefix_, true, lower, keys, &front, 1, kFirstRuleKey, 0);
  auto add_rules = [&](size_t first_key, size_t end_key) {
    uint32_t ends[kMaxSuffix + 1];
    const size_t found =
        classify(suffix_, false, lower, keys, ends, kMaxSuffix + 1, first_key, end_key);
    for (size_t c = 0; c < found; ++c) {
      EditScript composed = scripts_[ends[c]];
      if (front != KeyTable::kMissing) {
        composed.keep_front = scripts_[front].keep_front;
        composed.cut_front = scripts_[front].cut_front;
      }
      if (!add(composed, ends[c])) add(scripts_[ends[c]], ends[c]);
    }
  };
  add_rules(kFirstRuleKey, 0);
  // A word with a fine tag also takes its POS's rules after the tag's: where the tag is
  // wrong, the POS's lemma is still among the candidates.
  if (coarse_rules_ && keys.rules <= kPosKey && !pos.empty()) add_rules(kPosKey, kPosKey + 1);
  if (classifier_.empty() || pos.empty()) return 0;
  uint32_t ranked[kRankedClasses];
  const size_t classes = classifier_.ranked(form, lower, pos, kRankMargin, ranked, kRankedClasses);
  const size_t rules = out.size();
  for (size_t c = 0; c < classes; ++c) add(scripts_[ranked[c]], ranked[c]);
  // The classifier's best, which may be a rule's candidate too.
  std::string best;
  if (classes == 0 || !apply_script(scripts_[ranked[0]], form, lower, best)) return rules;
  for (size_t i = 0; i < out.size(); ++i)
    if (out[i].lemma == best) return i;
  return rules;
}

bool Lemmatizer::front_cut_allowed(const EditScript& script, std::string_view lower) const {
  if (!checked_front_cuts_ || !script.has_front()) return true;
  const std::string_view letters = front_cut_letters(script, lower);
  return !letters.empty() &&
         front_cuts_.find(front_cut_key(script.keep_front, letters)) != KeyTable::kMissing;
}

bool Lemmatizer::known_lemma(std::string_view lemma, std::string_view pos) const {
  const uint32_t mask = lemmas_.find(lemma_key(lemma));
  return mask != KeyTable::kMissing && (pos.empty() || (mask & pos_bit(pos)));
}

bool Lemmatizer::alternated_lemma(std::string_view form, const std::string& candidate,
                                  std::string_view pos, std::string& out) const {
  if (alternations_.empty()) return false;
  const std::string lower = lower_utf8(candidate);
  const size_t chars = char_count(lower);
  const size_t reach =
      prefix_bytes(lower, chars > kAlternationReach ? chars - kAlternationReach : 1);
  const uint32_t bit = pos_bit(pos);
  std::string variant;
  for (const StemAlternation& a : alternations_) {
    if (!pos.empty() && !(a.pos & bit)) continue;
    for (size_t at = std::max<size_t>(reach, 1); at < lower.size(); ++at) {
      if ((static_cast<unsigned char>(lower[at]) & 0xC0) == 0x80) continue;
      if (lower.compare(at, a.from.size(), a.from) != 0) continue;
      variant.assign(lower, 0, at);
      variant += a.to;
      variant.append(lower, at + a.from.size(), std::string::npos);
      if (!known_lemma(variant, pos)) continue;
      // The case of the candidate, or of the form where the POS keeps it ("Mütter").
      const bool capital = lower != candidate || (keeps_case(pos) && lower_utf8(form) != form);
      out = capital ? capitalize_first(variant) : variant;
      return true;
    }
  }
  return false;
}

uint32_t Lemmatizer::productivity(uint32_t script, std::string_view pos) const {
  const uint32_t n = productive_.find(productive_key(pos, script));
  return n == KeyTable::kMissing ? 0 : n;
}

bool Lemmatizer::keeps_case(std::string_view pos) const {
  const uint32_t kept = identity_ == KeyTable::kMissing ? 0 : productivity(identity_, pos);
  const uint32_t lowered =
      identity_lower_ == KeyTable::kMissing ? 0 : productivity(identity_lower_, pos);
  return kept > lowered;
}

void Lemmatizer::conservative_lemma(std::string_view form, std::string_view lower,
                                    std::string_view pos, std::string& out) const {
  // Without words of the POS in training (or without a POS) the form stays as written.
  const bool seen = identity_ != KeyTable::kMissing && productivity(identity_, pos) > 0;
  const bool seen_lower =
      identity_lower_ != KeyTable::kMissing && productivity(identity_lower_, pos) > 0;
  out.assign(keeps_case(pos) || !(seen || seen_lower) ? form : lower);
}

size_t Lemmatizer::classify(const KeyTable& table, bool front, std::string_view lower,
                            const TagKeys& keys, uint32_t* scripts, size_t max,
                            size_t first_key, size_t end_key) const {
  const size_t chars = std::min(char_count(lower), front ? kMaxPrefix : kMaxSuffix);
  for (size_t i = first_key; i < (end_key ? end_key : keys.rules); ++i) {
    size_t found = 0;
    for (size_t k = chars + 1; k-- > 0 && found < max;) {
      uint32_t script = table.find(affix_key(lower, front, k, keys.keys[i]));
      if (script != KeyTable::kMissing &&
          std::find(scripts, scripts + found, script) == scripts + found)
        scripts[found++] = script;
    }
    if (found) return found;
  }
  return 0;
}

void Lemmatizer::process(Doc& doc) const {
  std::string lower;  // buffer of this call
  for (size_t i = 0; i < doc.tokens.size(); ++i) {
    Token& t = doc.tokens[i];
    if (i < doc.is_space.size() && doc.is_space[i]) {
      t.lemma = t.text;
      continue;
    }
    lemmatize(t.text, t.pos, keys(t.tag, t.pos, t.morph), lower, t.lemma);
  }
}

}  // namespace parlune::detail
