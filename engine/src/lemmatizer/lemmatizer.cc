#include "lemmatizer/lemmatizer.h"

#include <algorithm>
#include <map>
#include <ostream>

#include "base/hashing.h"
#include "base/text_features.h"
#include "base/utf8.h"
#include "parlune/nlp.h"

namespace parlune::detail {
namespace {

constexpr size_t kMaxSuffix = 8;  // characters

// The lemma tables are keyed by the fine-grained tag, else the coarse POS, else nothing
// (when the taggers are disabled).
uint64_t tag_key(const std::string& tag, const std::string& pos) {
  if (!tag.empty()) return hash_bytes(tag, 41);
  if (!pos.empty()) return hash_bytes(pos, 42);
  return hash_bytes("", 43);
}

uint64_t word_key(std::string_view form, uint64_t tag, uint64_t seed) {
  return nonzero_key(hash_combine(hash_bytes(form, seed), tag));
}

uint64_t suffix_key(std::string_view lower, size_t chars, uint64_t tag) {
  std::string_view suffix = lower.substr(lower.size() - suffix_bytes(lower, chars));
  return nonzero_key(hash_combine(hash_bytes(suffix, 50 + chars), tag));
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

}  // namespace

const std::vector<std::string>& Lemmatizer::labels() const {
  static const std::vector<std::string> kNone;
  return kNone;
}

void Lemmatizer::lemmatize(std::string_view form, uint64_t tag, std::string& lower,
                           std::string& out) const {
  lower_utf8(form, lower);
  uint32_t script = exact_.find(word_key(form, tag, 1));
  if (script == KeyTable::kMissing && lower != form) script = exact_.find(word_key(lower, tag, 1));
  if (script == KeyTable::kMissing) script = suffix_script(lower, tag);
  if (script == KeyTable::kMissing || !apply_script(scripts_[script], form, lower, out) ||
      out.empty()) {
    out.assign(form);
  }
}

uint32_t Lemmatizer::suffix_script(std::string_view lower, uint64_t tag) const {
  uint32_t script = KeyTable::kMissing;
  size_t chars = std::min(char_count(lower), kMaxSuffix);
  for (size_t k = chars + 1; k-- > 0 && script == KeyTable::kMissing;)
    script = suffix_.find(suffix_key(lower, k, tag));
  return script;
}

void Lemmatizer::process(Doc& doc) const {
  std::string lower;  // buffer of this call
  for (size_t i = 0; i < doc.tokens.size(); ++i) {
    Token& t = doc.tokens[i];
    if (i < doc.is_space.size() && doc.is_space[i]) {
      t.lemma = t.text;
      continue;
    }
    lemmatize(t.text, tag_key(t.tag, t.pos), lower, t.lemma);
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

  // Token counts of (form, tag key) -> lemma script, for exact and lower-cased forms; and
  // word types per (tag key, suffix) -> script for unseen words.
  std::map<uint64_t, std::map<uint32_t, uint32_t>> exact;
  std::map<std::pair<std::string, uint64_t>, std::map<uint32_t, uint32_t>> types;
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
      uint32_t id = script_id(derive_script(form, lemma));
      const std::string tag = fine_tag(line);
      const uint64_t keys[] = {tag_key(tag, line.cols[UPOS]), tag_key("", line.cols[UPOS]),
                               tag_key("", "")};
      for (uint64_t key : keys) {
        exact[word_key(form, key, 1)][id]++;
        types[{lower, key}][id]++;
      }
    }
  }
  auto to_table = [](const std::map<uint64_t, std::map<uint32_t, uint32_t>>& m) {
    std::vector<std::pair<uint64_t, uint32_t>> pairs;
    for (const auto& [key, counts] : m) pairs.push_back({key, most_frequent(counts)});
    return KeyTable(pairs);
  };

  // Suffix classifier: each word type votes for its most frequent script under every
  // suffix that covers the characters the script strips.
  std::map<std::pair<uint64_t, size_t>, std::map<uint32_t, uint32_t>> by_suffix;
  std::map<std::pair<uint64_t, size_t>, uint64_t> parent;
  for (const auto& [type, counts] : types) {
    const std::string& lower = type.first;
    uint32_t id = most_frequent(counts);
    size_t chars = std::min(char_count(lower), kMaxSuffix);
    for (size_t k = lem->scripts_[id].strip; k <= chars; ++k) {
      uint64_t key = suffix_key(lower, k, type.second);
      by_suffix[{key, k}][id]++;
      if (k > 0) parent[{key, k}] = suffix_key(lower, k - 1, type.second);
    }
  }
  std::map<uint64_t, uint32_t> best;
  for (const auto& [key, counts] : by_suffix) best[key.first] = most_frequent(counts);
  std::vector<std::pair<uint64_t, uint32_t>> kept;
  for (const auto& [key, counts] : by_suffix) {
    uint32_t id = best.at(key.first);
    auto p = parent.find(key);
    if (p != parent.end()) {
      auto pb = best.find(p->second);
      if (pb != best.end() && pb->second == id) continue;
    }
    kept.push_back({key.first, id});
  }
  lem->suffix_ = KeyTable(kept);

  // Lexicon lemmas of forms the treebank lacks, where the suffix rules get them wrong.
  size_t from_lexicon = 0;
  std::string lower, out;
  for (const LexiconEntry& e : lexicon.entries) {
    if (e.lemma.empty() || e.lemma != lower_utf8(e.lemma) || !plausible_lemma(e.form, e.lemma))
      continue;
    lower_utf8(e.form, lower);
    const uint64_t tag = tag_key(e.tag, "");
    const uint64_t key = word_key(lower, tag, 1);
    if (exact.count(key)) continue;
    uint32_t script = lem->suffix_script(lower, tag);
    if (script != KeyTable::kMissing && apply_script(lem->scripts_[script], lower, lower, out) &&
        out == e.lemma)
      continue;
    exact[key][script_id(derive_script(lower, e.lemma))]++;
    ++from_lexicon;
  }
  lem->exact_ = to_table(exact);

  // Dev accuracy with gold tags, for the log.
  size_t total = 0, correct = 0;
  for (const auto& s : dev) {
    for (const auto& line : s.lines) {
      if (line.kind != ConlluLine::Kind::Word) continue;
      const std::string tag = fine_tag(line);
      lem->lemmatize(line.cols[FORM], tag_key(tag, line.cols[UPOS]), lower, out);
      ++total;
      correct += out == line.cols[LEMMA];
    }
  }
  log << "lemmatizer: " << lem->scripts_.size() << " edit scripts, " << lem->exact_.size()
      << " forms (" << from_lexicon << " from the lexicon), " << lem->suffix_.size()
      << " suffix rules, " << implausible << " implausible treebank lemmas left out";
  if (total) log << ", dev accuracy with gold tags " << 100.0 * correct / total << "%";
  log << "\n";
  return lem;
}

void Lemmatizer::write(BinaryWriter& out) const {
  out.u64(scripts_.size());
  for (const EditScript& s : scripts_) {
    out.u8(s.lower ? 1 : 0);
    out.u32(s.strip);
    out.str(s.append);
  }
  exact_.write(out);
  suffix_.write(out);
}

std::unique_ptr<Lemmatizer> Lemmatizer::read(BinaryReader& in) {
  std::unique_ptr<Lemmatizer> lem(new Lemmatizer());
  size_t n = in.count(13);
  lem->scripts_.resize(n);
  for (EditScript& s : lem->scripts_) {
    uint8_t lower = in.u8();
    if (lower > 1) in.fail("an edit script is malformed");
    s.lower = lower == 1;
    s.strip = in.u32();
    s.append = in.str();
    if (find_invalid_utf8(s.append)) in.fail("an edit script is not valid UTF-8");
  }
  uint32_t limit = static_cast<uint32_t>(n);
  lem->exact_ = KeyTable::read(in, limit);
  lem->suffix_ = KeyTable::read(in, limit);
  return lem;
}

}  // namespace parlune::detail
