#include "lemmatizer/lemmatizer.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <set>

#include "base/hashing.h"
#include "base/text_features.h"
#include "base/utf8.h"
#include "parlune/nlp.h"

namespace parlune::detail {
namespace {

constexpr size_t kMaxSuffix = Lemmatizer::kMaxAffix;
constexpr size_t kMaxPrefix = 5;  // characters
// Edit scripts of fewer word types are no classes of the classifier.
constexpr uint32_t kMinClassTypes = 2;
constexpr int kClassifierEpochs = 10;
// Keys of the chain before the empty one.
constexpr size_t kKeysWithTags = 4;
// Unseen words: how many of the classifier's classes are tried for a known lemma, and how
// close to the best score (as a share of it) they must be.
constexpr size_t kRankedClasses = 8;
constexpr double kRankMargin = 0.5;
// Parts of compounds taken apart, in characters.
constexpr size_t kMinFirstPart = 3, kMinLastPart = 3;
// Both parts of an unseen word's lemma split at a known lemma that began no compound.
constexpr size_t kMinLemmaHead = 5;
// The rules for unseen words skip the key with the features: too sparse to beat the fine tag.
constexpr size_t kFirstRuleKey = 1;

// Keys of the lemma tables, finest first: fine tag + POS + features, fine tag + POS, fine tag
// alone (a pipeline without the attribute ruler; lexicon entries), POS, nothing.
uint64_t tag_key(const std::string& tag, const std::string& pos) {
  if (!tag.empty()) return hash_bytes(tag, 41);
  if (!pos.empty()) return hash_bytes(pos, 42);
  return hash_bytes("", 43);
}

}  // namespace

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

namespace {

uint64_t lemma_key(std::string_view lemma) {
  return nonzero_key(hash_bytes(lower_utf8(lemma), 47));
}

uint64_t word_key_of_hash(uint64_t form_hash, uint64_t tag) {
  return nonzero_key(hash_combine(form_hash, tag));
}

uint64_t word_key(std::string_view form, uint64_t tag, uint64_t seed) {
  return word_key_of_hash(hash_bytes(form, seed), tag);
}

uint64_t affix_key(std::string_view lower, bool front, size_t chars, uint64_t tag) {
  std::string_view affix = front ? lower.substr(0, prefix_bytes(lower, chars))
                                 : lower.substr(lower.size() - suffix_bytes(lower, chars));
  return nonzero_key(hash_combine(hash_bytes(affix, (front ? 70 : 50) + chars), tag));
}

// Most frequent item of a count map (the first in order on ties).
template <typename K>
const K& most_frequent(const std::map<K, uint32_t>& counts) {
  auto best = counts.begin();
  for (auto it = counts.begin(); it != counts.end(); ++it) {
    if (it->second > best->second) best = it;
  }
  return best->first;
}

// Affix rules for unseen words: each word type votes for its script under every affix
// (suffix, or prefix when `front`) long enough to hold what the script changes; a rule is
// kept only where it differs from that of the affix one character shorter.
class AffixVotes {
 public:
  explicit AffixVotes(bool front) : front_(front) {}

  void add(std::string_view lower, uint64_t tag, size_t min_chars, uint32_t script) {
    size_t chars = std::min(char_count(lower), front_ ? kMaxPrefix : kMaxSuffix);
    for (size_t k = min_chars; k <= chars; ++k) {
      uint64_t key = affix_key(lower, front_, k, tag);
      votes_[{key, k}][script]++;
      if (k > 0) parent_[{key, k}] = affix_key(lower, front_, k - 1, tag);
    }
  }

  KeyTable table() const {
    std::map<uint64_t, uint32_t> best;
    for (const auto& [key, counts] : votes_) best[key.first] = most_frequent(counts);
    std::vector<std::pair<uint64_t, uint32_t>> kept;
    for (const auto& [key, counts] : votes_) {
      uint32_t id = best.at(key.first);
      auto p = parent_.find(key);
      if (p != parent_.end()) {
        auto pb = best.find(p->second);
        if (pb != best.end() && pb->second == id) continue;
      }
      kept.push_back({key.first, id});
    }
    return KeyTable(kept);
  }

 private:
  bool front_;
  std::map<std::pair<uint64_t, size_t>, std::map<uint32_t, uint32_t>> votes_;
  std::map<std::pair<uint64_t, size_t>, uint64_t> parent_;
};

}  // namespace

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

std::unique_ptr<Lemmatizer> Lemmatizer::train(const std::vector<ConlluSentence>& train,
                                              const std::vector<ConlluSentence>& dev,
                                              const Lexicon& lexicon, std::ostream& log) {
  std::unique_ptr<Lemmatizer> lem(new Lemmatizer());
  std::map<EditScript, uint32_t> script_ids;
  auto script_id = [&](const EditScript& s) {
    auto [it, added] = script_ids.emplace(s, static_cast<uint32_t>(lem->scripts_.size()));
    if (added) lem->scripts_.push_back(s);
    return it->second;
  };

  // Token counts of (form, key) -> lemma script, for exact and lower-cased forms; and word
  // types per (key, suffix or prefix) -> script for unseen words.
  std::map<uint64_t, std::map<uint32_t, uint32_t>> exact;
  // A known form under a key is left out where the next key of the lookup, which the first
  // determines, gives it the same lemma: features -> tag + POS -> tag; POS -> nothing.
  std::map<uint64_t, uint64_t> next_key;
  std::map<std::pair<std::string, uint64_t>, std::map<uint32_t, uint32_t>> types;
  std::set<std::string> learnt_lemmas;
  // Script counts per word type with its tags, for the classifier.
  std::map<std::pair<std::string, std::string>, std::map<uint32_t, uint32_t>> word_types;
  // POS counts per fine tag, for lexicon entries, which name a tag only.
  std::map<std::string, std::map<std::string, uint32_t>> tag_pos;
  size_t implausible = 0;
  for (const auto& s : train) {
    for (const auto& line : s.lines) {
      if (line.kind != ConlluLine::Kind::Word) continue;
      const std::string& form = line.cols[FORM];
      const std::string& lemma = line.cols[LEMMA];
      if (lemma.empty() || lemma == "_") continue;
      if (!plausible_lemma(form, lemma)) {
        ++implausible;
        continue;
      }
      std::string lower = lower_utf8(form);
      learnt_lemmas.insert(lemma);
      uint32_t id = script_id(derive_script(form, lemma, true));
      const std::string tag = fine_tag(line);
      const std::string feats = line.cols[FEATS] == "_" ? "" : line.cols[FEATS];
      const TagKeys keys = Lemmatizer::keys(tag, line.cols[UPOS], feats);
      word_types[{form, line.cols[UPOS]}][id]++;
      tag_pos[tag][line.cols[UPOS]]++;
      for (size_t i = 0; i < keys.count; ++i) {
        const uint64_t key = keys.keys[i];
        exact[word_key(form, key, 1)][id]++;
        if (i + 1 < keys.count && i != 2)
          next_key[word_key(form, key, 1)] = word_key(form, keys.keys[i + 1], 1);
        if (i >= kFirstRuleKey) types[{lower, key}][id]++;
      }
    }
  }
  auto to_table = [&next_key](const std::map<uint64_t, std::map<uint32_t, uint32_t>>& m) {
    std::vector<std::pair<uint64_t, uint32_t>> pairs;
    for (const auto& [key, counts] : m) {
      const uint32_t id = most_frequent(counts);
      auto next = next_key.find(key);
      if (next != next_key.end() && most_frequent(m.at(next->second)) == id) continue;
      pairs.push_back({key, id});
    }
    return KeyTable(pairs);
  };

  AffixVotes suffixes(false), prefixes(true);
  bool any_front = false;
  for (const auto& [type, counts] : types) {
    const EditScript& script = lem->scripts_[most_frequent(counts)];
    const EditScript end = script.end_part(), front = script.front_part();
    any_front = any_front || script.has_front();
    suffixes.add(type.first, type.second, end.strip, script_id(end));
    prefixes.add(type.first, type.second, front.keep_front + front.cut_front, script_id(front));
  }
  lem->suffix_ = suffixes.table();
  // Lemmas of the treebank: an unseen word takes a shorter suffix's rule where only that
  // one gives a known lemma (Danish "rækken" -> "række", not "ræk").
  std::vector<std::pair<uint64_t, uint32_t>> known;
  for (const std::string& lemma : learnt_lemmas) known.push_back({lemma_key(lemma), 0});
  std::sort(known.begin(), known.end());
  known.erase(std::unique(known.begin(), known.end()), known.end());
  lem->lemmas_ = KeyTable(known);
  if (any_front) lem->prefix_ = prefixes.table();
  lem->learn_compounds(learnt_lemmas);
  lem->exact_ = to_table(exact);

  // The classifier for unseen words, trained on every word type.
  std::vector<LemmaClassifier::Example> examples;
  for (const auto& [type, counts] : word_types)
    examples.push_back({type.first, type.second, most_frequent(counts)});
  lem->classifier_ = LemmaClassifier::train(examples, kMinClassTypes, kClassifierEpochs);

  // Lexicon lemmas of forms the treebank lacks, where the rules or the classifier get them
  // wrong when the word comes with its tag and the tag's most frequent POS, as in tagging.
  size_t from_lexicon = 0;
  std::string lower, buffer, out;
  for (const LexiconEntry& e : lexicon.entries) {
    if (e.lemma.empty() || e.lemma != lower_utf8(e.lemma) || !plausible_lemma(e.form, e.lemma))
      continue;
    std::string pos;
    if (auto counts = tag_pos.find(e.tag); counts != tag_pos.end())
      pos = std::max_element(counts->second.begin(), counts->second.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; })
                ->first;
    const TagKeys keys = Lemmatizer::keys(e.tag, pos, "");
    lower_utf8(e.form, lower);
    const uint64_t key = word_key(lower, keys.keys[2], 1);
    if (exact.count(key)) continue;
    lem->lemmatize(lower, pos, keys, buffer, out);
    if (out == e.lemma) continue;
    exact[key][script_id(derive_script(lower, e.lemma, true))]++;
    ++from_lexicon;
  }
  lem->exact_ = to_table(exact);

  const double accuracy = dev_accuracy(*lem, dev);
  log << "lemmatizer: " << lem->scripts_.size() << " edit scripts, " << lem->exact_.size()
      << " forms (" << from_lexicon << " from the lexicon), " << lem->suffix_.size()
      << " suffix rules, " << lem->prefix_.size() << " prefix rules, " << implausible
      << " implausible treebank lemmas left out";
  if (accuracy >= 0) log << ", dev accuracy with gold tags " << accuracy << "%";
  log << "\n";
  return lem;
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

double Lemmatizer::dev_accuracy(const Lemmatizer& lem, const std::vector<ConlluSentence>& dev) {
  // Gold lemmas "_" (none given) are not scored.
  size_t total = 0, correct = 0;
  std::string lower, out;
  for (const auto& s : dev) {
    for (const auto& line : s.lines) {
      if (line.kind != ConlluLine::Kind::Word || line.cols[LEMMA] == "_") continue;
      const std::string tag = fine_tag(line);
      const std::string feats = line.cols[FEATS] == "_" ? "" : line.cols[FEATS];
      lem.lemmatize(line.cols[FORM], line.cols[UPOS], keys(tag, line.cols[UPOS], feats), lower,
                    out);
      ++total;
      correct += out == line.cols[LEMMA];
    }
  }
  return total ? 100.0 * correct / total : -1;
}

void Lemmatizer::write(BinaryWriter& out) const {
  out.u64(scripts_.size());
  for (const EditScript& s : scripts_) {
    out.u8(s.lower ? 1 : 0);
    out.u32(s.keep_front);
    out.u32(s.cut_front);
    out.u32(s.strip);
    out.str(s.append);
  }
  exact_.write(out);
  suffix_.write(out);
  prefix_.write(out);
  lemmas_.write(out);
  out.str(joint_);
  out.u64(first_parts_.size());
  for (const std::string& part : first_parts_) out.str(part);
  first_part_ids_.write(out);
  out.u8(classifier_.empty() ? 0 : 1);
  if (!classifier_.empty()) classifier_.write(out);
}

std::unique_ptr<Lemmatizer> Lemmatizer::read(BinaryReader& in) {
  std::unique_ptr<Lemmatizer> lem(new Lemmatizer());
  size_t n = in.count(21);
  lem->scripts_.resize(n);
  for (EditScript& s : lem->scripts_) {
    uint8_t lower = in.u8();
    if (lower > 1) in.fail("an edit script is malformed");
    s.lower = lower == 1;
    s.keep_front = in.u32();
    s.cut_front = in.u32();
    if (s.keep_front > 2 || s.cut_front > 3) in.fail("an edit script is malformed");
    s.strip = in.u32();
    s.append = in.str();
    if (find_invalid_utf8(s.append)) in.fail("an edit script is not valid UTF-8");
  }
  uint32_t limit = static_cast<uint32_t>(n);
  lem->exact_ = KeyTable::read(in, limit);
  lem->suffix_ = KeyTable::read(in, limit);
  lem->prefix_ = KeyTable::read(in, limit);
  lem->lemmas_ = KeyTable::read(in, 1);
  lem->joint_ = in.str();
  if (lem->joint_.size() > 1) in.fail("the compound mark is malformed");
  lem->first_parts_.resize(in.count(4));
  for (std::string& part : lem->first_parts_) {
    part = in.str();
    if (find_invalid_utf8(part)) in.fail("a compound part is not valid UTF-8");
  }
  lem->first_part_ids_ = KeyTable::read(in, static_cast<uint32_t>(lem->first_parts_.size()));
  const uint8_t has_classifier = in.u8();
  if (has_classifier > 1) in.fail("the lemma classifier flag is malformed");
  if (has_classifier) lem->classifier_ = LemmaClassifier::read(in, limit);
  return lem;
}

}  // namespace parlune::detail
