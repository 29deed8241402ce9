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

bool Lemmatizer::lemmatize_compound(std::string_view form, std::string_view lower,
                                    std::string_view pos, const TagKeys& keys,
                                    std::string& out) const {
  const size_t chars = char_count(lower);
  if (chars < kMinFirstPart + kMinLastPart) return false;
  // The last part is looked up under the keys with a POS or tag only, not under the empty
  // one ("näkynyt" is no "näky" + "nyt").
  TagKeys tail_keys = keys;
  tail_keys.count = std::min<size_t>(tail_keys.count, kKeysWithTags);
  std::string last_lemma, start;
  // The longest known last part first, then a beginning that is itself two parts
  // ("maajoukkueuransa" -> "maa#joukkue#ura").
  for (const bool split_head : {false, true}) {
    for (size_t first = kMinFirstPart; first + kMinLastPart <= chars; ++first) {
      const size_t cut = prefix_bytes(lower, first);
      std::string_view head = lower.substr(0, cut);
      const std::string_view tail = lower.substr(cut);
      const uint32_t script = find_known(tail, tail, tail_keys);
      if (script == KeyTable::kMissing) continue;
      if (head.back() == '-') head.remove_suffix(1);  // "raaka-aineita"
      if (!(split_head ? split_compound_head(head, start) : compound_head(head, true, start)))
        continue;
      if (!apply_script(scripts_[script], tail, tail, last_lemma) || last_lemma.empty()) continue;
      if (pos == "PROPN" && form.substr(0, 1) != lower.substr(0, 1))
        start = capitalize_first(start);
      out = start + joint_ + last_lemma;
      return true;
    }
  }
  return false;
}

bool Lemmatizer::compound_head(std::string_view head, bool lemma_too, std::string& start) const {
  const uint32_t id = first_part_ids_.find(nonzero_key(hash_bytes(head, 48)));
  if (id != KeyTable::kMissing) {
    start = first_parts_[id];
    return true;
  }
  if (!lemma_too || lemmas_.find(lemma_key(head)) == KeyTable::kMissing) return false;
  start.assign(head);
  return true;
}

bool Lemmatizer::split_compound_head(std::string_view head, std::string& start) const {
  const size_t chars = char_count(head);
  std::string second;
  for (size_t first = kMinFirstPart; first + kMinLastPart <= chars; ++first) {
    const size_t cut = prefix_bytes(head, first);
    if (!compound_head(head.substr(0, cut), false, start) ||
        !compound_head(head.substr(cut), true, second))
      continue;
    start += joint_;
    start += second;
    return true;
  }
  return false;
}

void Lemmatizer::mark_compound(std::string_view pos, std::string_view form, std::string_view lower,
                               std::string& lemma) const {
  // Verbs are left alone: their marks set particles apart ("op_vangen"), which the scripts
  // already place.
  if (joint_.empty() || pos == "VERB" || lemma.find(joint_[0]) != std::string::npos) return;
  const std::string plain = lower_utf8(lemma);
  const size_t chars = char_count(plain);
  // The longest known last part first, after a first part of the compound lemmas or a
  // beginning of two such parts; then a long known lemma before a long last part
  // ("maksimirangaistus" -> "maksimi#rangaistus", "maksimi" never a first part).
  for (const bool lemma_head : {false, true}) {
    for (size_t first = kMinFirstPart; first + kMinLastPart <= chars; ++first) {
      const size_t cut = prefix_bytes(plain, first);
      const std::string_view head = std::string_view(plain).substr(0, cut);
      const std::string_view tail = std::string_view(plain).substr(cut);
      if (lemmas_.find(lemma_key(tail)) == KeyTable::kMissing) continue;
      std::string start;
      const bool found =
          lemma_head ? first >= kMinLemmaHead && chars - first >= kMinLemmaHead &&
                           compound_head(head, true, start)
                     : compound_head(head, false, start) || split_compound_head(head, start);
      if (!found) continue;
      if (pos == "PROPN" && form.substr(0, 1) != lower.substr(0, 1))
        start = capitalize_first(start);
      lemma = start + joint_ + std::string(tail);
      return;
    }
  }
}

void Lemmatizer::learn_compounds(const std::set<std::string>& lemmas) {
  // The mark of compound parts: the commoner of '#' and '_' between word characters, where
  // at least 1 in 200 lemmas has it.
  std::map<char, size_t> marked;
  for (const std::string& lemma : lemmas) {
    for (char mark : {'#', '_'}) {
      const size_t at = lemma.find(mark);
      if (at != std::string::npos && at > 0 && at + 1 < lemma.size() &&
          plausible_lemma(lemma, lemma))
        marked[mark]++;
    }
  }
  joint_.clear();
  for (const auto& [mark, count] : marked)
    if (count * 200 >= lemmas.size() && (joint_.empty() || count > marked[joint_[0]]))
      joint_ = mark;
  if (joint_.empty()) return;
  std::map<std::string, std::string> parts;  // without marks -> with them
  for (const std::string& lemma : lemmas) {
    const size_t last = lemma.rfind(joint_[0]);
    if (last == std::string::npos || last == 0) continue;
    std::string part = lower_utf8(lemma.substr(0, last)), plain;
    for (char c : part)
      if (c != joint_[0]) plain += c;
    parts.emplace(plain, part);
  }
  std::vector<std::pair<uint64_t, uint32_t>> ids;
  for (const auto& [plain, part] : parts) {
    ids.push_back({nonzero_key(hash_bytes(plain, 48)), static_cast<uint32_t>(first_parts_.size())});
    first_parts_.push_back(part);
  }
  first_part_ids_ = KeyTable(ids);
}

}  // namespace parlune::detail
