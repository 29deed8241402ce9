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
  // The classifier, which learnt from words with their POS, decides where the rules give no
  // lemma of the training data.
  if (lemmatize_by_rules(form, lower, keys, out) || classifier_.empty() || pos.empty()) {
    mark_compound(pos, form, lower, out);
    return;
  }
  // The first of the classes close to the best that gives a lemma of the training data, else
  // the best.
  uint32_t ranked[kRankedClasses];
  const size_t found = classifier_.ranked(form, lower, pos, kRankMargin, ranked, kRankedClasses);
  std::string candidate, first;
  for (size_t c = 0; c < found; ++c) {
    if (!apply_script(scripts_[ranked[c]], form, lower, candidate) || candidate.empty()) continue;
    if (first.empty()) first = candidate;
    if (lemmas_.find(lemma_key(candidate)) != KeyTable::kMissing) {
      out = candidate;
      return;
    }
  }
  if (!first.empty()) out = first;
  mark_compound(pos, form, lower, out);
}

bool Lemmatizer::lemmatize_by_rules(std::string_view form, std::string_view lower,
                                    const TagKeys& keys, std::string& out) const {
  uint32_t ends[kMaxSuffix + 1];
  const size_t found = classify(suffix_, false, lower, keys, ends);
  if (found == 0) {
    out.assign(form);
    return false;
  }
  uint32_t front = KeyTable::kMissing;
  if (prefix_.size()) classify(prefix_, true, lower, keys, &front, 1);
  // The rule of the longest suffix, unless a shorter suffix's rule gives a known lemma.
  std::string candidate, first;
  for (size_t c = 0; c < found; ++c) {
    EditScript composed = scripts_[ends[c]];
    if (front != KeyTable::kMissing) {
      composed.keep_front = scripts_[front].keep_front;
      composed.cut_front = scripts_[front].cut_front;
    }
    if (!(apply_script(composed, form, lower, candidate) && !candidate.empty()) &&
        !(apply_script(scripts_[ends[c]], form, lower, candidate) && !candidate.empty()))
      continue;
    if (first.empty()) first = candidate;
    if (lemmas_.size() == 0) break;
    if (lemmas_.find(lemma_key(candidate)) != KeyTable::kMissing) {
      out = candidate;
      return true;
    }
  }
  out = first.empty() ? std::string(form) : first;
  return false;
}

size_t Lemmatizer::classify(const KeyTable& table, bool front, std::string_view lower,
                            const TagKeys& keys, uint32_t* scripts, size_t max) const {
  const size_t chars = std::min(char_count(lower), front ? kMaxPrefix : kMaxSuffix);
  for (size_t i = kFirstRuleKey; i < keys.rules; ++i) {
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
