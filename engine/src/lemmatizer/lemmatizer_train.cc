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
namespace {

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
  std::map<std::string, uint32_t> lemma_pos;  // lower-cased lemma -> mask of its POS
  std::set<TypePair> pairs;
  // Script counts per word type with its tags, for the classifier.
  std::map<std::pair<std::string, std::string>, std::map<uint32_t, uint32_t>> word_types;
  // POS counts per fine tag, for lexicon entries, which name a tag only.
  std::map<std::string, std::map<std::string, uint32_t>> tag_pos;
  std::map<uint64_t, uint32_t> front_cuts;  // front cut keys -> 1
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
      lemma_pos[lower_utf8(lemma)] |= pos_bit(line.cols[UPOS]);
      pairs.insert({lower, lower_utf8(lemma), pos_bit(line.cols[UPOS])});
      uint32_t id = script_id(derive_script(form, lemma, true));
      if (lem->scripts_[id].has_front()) {
        const std::string_view letters = front_cut_letters(lem->scripts_[id], lower);
        if (!letters.empty()) front_cuts[front_cut_key(lem->scripts_[id].keep_front, letters)] = 1;
      }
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

  // A script that replaces a whole word ("gewesen" -> "sein") serves that form only: neither
  // the rules for unseen words nor the classifier learn from it.
  auto whole_word = [&lem](std::string_view form, uint32_t id) {
    const EditScript& s = lem->scripts_[id];
    return s.strip + s.cut_front >= char_count(form);
  };
  AffixVotes suffixes(false), prefixes(true);
  bool any_front = false;
  for (const auto& [type, counts] : types) {
    if (whole_word(type.first, most_frequent(counts))) continue;
    const EditScript& script = lem->scripts_[most_frequent(counts)];
    const EditScript end = script.end_part(), front = script.front_part();
    any_front = any_front || script.has_front();
    suffixes.add(type.first, type.second, end.strip, script_id(end));
    prefixes.add(type.first, type.second, front.keep_front + front.cut_front, script_id(front));
  }
  lem->suffix_ = suffixes.table();
  // Lemmas of the treebank: an unseen word takes a shorter suffix's rule where only that
  // one gives a known lemma (Danish "rækken" -> "række", not "ræk").
  auto known_table = [&lemma_pos]() {
    std::vector<std::pair<uint64_t, uint32_t>> known;
    std::map<uint64_t, uint32_t> masks;
    for (const auto& [lemma, mask] : lemma_pos) masks[lemma_key(lemma)] |= mask;
    for (const auto& [key, mask] : masks) known.push_back({key, mask});
    return KeyTable(known);
  };
  lem->lemmas_ = known_table();
  if (any_front) lem->prefix_ = prefixes.table();
  lem->front_cuts_ = KeyTable({front_cuts.begin(), front_cuts.end()});
  lem->learn_compounds(learnt_lemmas);
  lem->exact_ = to_table(exact);

  // The classifier for unseen words, trained on every word type.
  // How many word types of each POS each script lemmatized: the productive ones are credible
  // for unseen words.
  std::vector<LemmaClassifier::Example> examples;
  std::map<uint64_t, uint32_t> productive;
  for (const auto& [type, counts] : word_types) {
    const uint32_t id = most_frequent(counts);
    examples.push_back({type.first, type.second, id});
    if (whole_word(type.first, id)) continue;
    productive[productive_key(type.second, id)]++;
    const EditScript end = lem->scripts_[id].end_part();
    if (lem->scripts_[id].has_front()) productive[productive_key(type.second, script_id(end))]++;
  }
  lem->productive_ = KeyTable({productive.begin(), productive.end()});
  lem->find_identity_scripts();
  lem->learn_alternations(pairs);
  log << "lemmatizer: stem alternations";
  for (const auto& a : lem->alternations_) log << " " << a.from << ">" << a.to << "/" << a.pos;
  log << "\n";
  lem->classifier_ = LemmaClassifier::train(examples, kMinClassTypes, kClassifierEpochs);

  // Lexicon lemmas of forms the treebank lacks, where the rules or the classifier get them
  // wrong when the word comes with its tag and the tag's most frequent POS, as in tagging.
  // The lexicon's lemmas are known lemmas too, with the POS of their tag.
  auto pos_of_tag = [&tag_pos](const std::string& tag) {
    auto counts = tag_pos.find(tag);
    if (counts == tag_pos.end()) return std::string();
    return std::max_element(counts->second.begin(), counts->second.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
  };
  for (const LexiconEntry& e : lexicon.entries)
    if (!e.lemma.empty() && plausible_lemma(e.form, e.lemma))
      lemma_pos[lower_utf8(e.lemma)] |= pos_bit(pos_of_tag(e.tag));
  if (!lexicon.entries.empty()) lem->lemmas_ = known_table();
  // A form with several lemmas under one tag ("staged" VBN: "stag", "stage") takes the one
  // the treebank has as a lemma, where one of them is; else it keeps what the rules give when
  // that is one of them, or takes the first.
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> lexicon_lemmas;
  for (const LexiconEntry& e : lexicon.entries)
    if (!e.lemma.empty() && e.lemma == lower_utf8(e.lemma) && plausible_lemma(e.form, e.lemma))
      lexicon_lemmas[{lower_utf8(e.form), e.tag}].push_back(e.lemma);
  // Checked with the candidate order of the moment, again once dev has chosen the final one.
  size_t from_lexicon = 0;
  auto add_lexicon_misses = [&]() {
    std::string buffer, out;
    for (const auto& [form_tag, lemmas] : lexicon_lemmas) {
      const std::string& lower = form_tag.first;
      const std::string pos = pos_of_tag(form_tag.second);
      const TagKeys keys = Lemmatizer::keys(form_tag.second, pos, "");
      const uint64_t key = word_key(lower, keys.keys[2], 1);
      if (exact.count(key)) continue;
      auto in_treebank = [&](const std::string& l) { return learnt_lemmas.count(l) > 0; };
      auto chosen = std::find_if(lemmas.begin(), lemmas.end(), in_treebank);
      lem->lemmatize(lower, pos, keys, buffer, out);
      if (chosen == lemmas.end()) {
        if (std::find(lemmas.begin(), lemmas.end(), out) != lemmas.end()) continue;
        chosen = lemmas.begin();
      }
      if (out == *chosen) continue;
      exact[key][script_id(derive_script(lower, *chosen, true))]++;
      ++from_lexicon;
    }
    lem->exact_ = to_table(exact);
  };
  add_lexicon_misses();

  // The order of the candidates for unseen words, and whether stem alternations are tried,
  // as they score best on dev (on a tie the first of this order).
  double accuracy = -1;
  const std::vector<StemAlternation> alternations = lem->alternations_;
  bool classifier_first = false, other_pos_first = false, alternate = true, coarse = false;
  bool checked_cuts = false;
  for (const bool with_checked_cuts : {false, true}) {
    if (with_checked_cuts && lem->front_cuts_.size() == 0) continue;
    lem->checked_front_cuts_ = with_checked_cuts;
    for (const bool with_alternations : {true, false}) {
      lem->alternations_ = with_alternations ? alternations : std::vector<StemAlternation>();
      for (const bool with_coarse : {false, true}) {
        lem->coarse_rules_ = with_coarse;
        for (const bool other : {false, true}) {
          lem->other_pos_first_ = other;
          for (const bool first : {false, true}) {
            if (first && lem->classifier_.empty()) continue;
            lem->classifier_first_ = first;
            const double a = dev_accuracy(*lem, dev);
            if (a > accuracy) {
              accuracy = a;
              classifier_first = first;
              other_pos_first = other;
              alternate = with_alternations;
              coarse = with_coarse;
              checked_cuts = with_checked_cuts;
            }
          }
        }
      }
    }
  }
  lem->classifier_first_ = classifier_first;
  lem->other_pos_first_ = other_pos_first;
  lem->coarse_rules_ = coarse;
  lem->checked_front_cuts_ = checked_cuts;
  lem->alternations_ = alternate ? alternations : std::vector<StemAlternation>();
  if (!lexicon.entries.empty()) add_lexicon_misses();
  log << "lemmatizer: unseen words take the " << (classifier_first ? "classifier's" : "rules'")
      << " candidate first, a known lemma of another POS " << (other_pos_first ? "before" : "after")
      << " the productive scripts' lemmas, " << (alternate ? "with" : "without")
      << " stem alternations, " << (coarse ? "with" : "without") << " their POS's rules, "
      << (checked_cuts ? "front cuts only of letters seen cut" : "any front cut") << "\n";
  log << "lemmatizer: " << lem->scripts_.size() << " edit scripts, " << lem->exact_.size()
      << " forms (" << from_lexicon << " from the lexicon), " << lem->suffix_.size()
      << " suffix rules, " << lem->prefix_.size() << " prefix rules, " << implausible
      << " implausible treebank lemmas left out";
  if (accuracy >= 0) log << ", dev accuracy " << accuracy << "%";
  log << "\n";
  return lem;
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

}  // namespace parlune::detail
