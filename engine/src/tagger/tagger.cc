/*
 * Tags words with a loaded model and reads and writes that model. For each word, predict() either
 * copies a description precomputed in the word cache or describes the word and looks up its
 * ambiguity and outside-lexicon classes. decode() then tags the words greedily left to right. A
 * word whose allowed label set has one label takes it without scoring. Other words sum
 * word-feature scores (cached or computed), neighbour rows and context features, over all labels
 * or only the allowed ones. read() checks the payload and then builds the word cache and the
 * neighbour rows, in that order, because the rows reuse the cache's descriptions.
 */
#include "tagger/tagger.h"

#include <algorithm>
#include <cstring>

#include "base/hashing.h"
#include "base/utf8.h"
#include "parlune/nlp.h"
#include "tagger/tagger_internal.h"

namespace parlune::detail {
namespace {

// read() rejects a file whose word cache lists more forms than this.
constexpr size_t kMaxCachedForms = 1 << 20;
// Scores of the word cache (forms x labels), so that a file cannot ask for more memory.
constexpr size_t kMaxCachedScores = size_t{1} << 24;

// Memory for the word cache and for the neighbour rows of one model; the most frequent words
// get them first. A row of the cache saves more lookups per byte than neighbour rows.
constexpr size_t kWordCacheBytes = size_t{5} << 19;     // 2.5 MB
// With 50 joint labels a cache row takes 200 bytes, so the 2.5 MB word cache holds 13107 forms.
constexpr size_t kNeighbourRowBytes = size_t{3} << 19;  // 1.5 MB

// Features of one word: enough for every template, so that the buffer is not regrown.
constexpr size_t kFeatureReserve = 128;

}  // namespace

const std::vector<std::string>& Tagger::labels() const { return labels_; }

// Three lookups are made: the lower-cased and the as-written hash in the same word_amb_ table, and
// the lower-cased hash in the outside lexicon. Each missing one falls back to its own unknown
// value.
void Tagger::lookup_ambiguity(WordInfo& word) const {
  uint32_t a = word_amb_.find(word.lower);
  word.amb = a == KeyTable::kMissing ? unknown_ambiguity() : amb_values_[a];
  a = word_amb_.find(word.raw);
  word.amb_raw = a == KeyTable::kMissing ? unknown_ambiguity() : amb_values_[a];
  a = word_lex_.find(word.lower);
  word.lex = a == KeyTable::kMissing ? no_lexicon_class() : lex_values_[a];
}

// Only the forms that fit the cache's memory budget are returned, not every stored form.
std::vector<std::string> Tagger::cached_forms() const {
  return std::vector<std::string>(cached_forms_.begin(), cached_forms_.begin() + cached_info_.size());
}

// The form is described exactly as in tagging, so it is looked up by the same lower-cased hash.
bool Tagger::knows(std::string_view form) const {
  WordInfo word;
  std::string lower, scratch;
  describe_word(form, lower, scratch, word);
  return word_amb_.find(word.lower) != KeyTable::kMissing;
}

std::pair<const uint32_t*, const uint32_t*> Tagger::allowed_labels(const WordInfo& word) const {
  uint32_t set = allowed_.find(word.lower);
  if (set == KeyTable::kMissing) return {nullptr, nullptr};
  const uint32_t* base = set_labels_.data();
  // Set 0 starts at 0. With set_ends_ {2, 5}, set 1 is set_labels_[2, 5).
  return {base + (set == 0 ? 0 : set_ends_[set - 1]), base + set_ends_[set]};
}

// Entries are keyed by the as-written hash, so case variants of a word are separate entries.
void Tagger::build_cache() {
  uint32_t classes = static_cast<uint32_t>(joint_tag_.size());
  std::vector<std::pair<uint64_t, uint32_t>> index;
  const size_t forms =
      std::min(cached_forms_.size(), kWordCacheBytes / (classes * sizeof(int32_t)));
  cached_info_.assign(forms, WordInfo{});
  cached_scores_.assign(forms * classes, 0);
  std::string lower, scratch;
  std::vector<uint64_t> features;
  for (size_t i = 0; i < forms; ++i) {
    WordInfo& info = cached_info_[i];
    describe_word(cached_forms_[i], lower, scratch, info);
    lookup_ambiguity(info);
    features.clear();
    word_features(info, features);
    // The word-feature scores are summed once into the zeroed row of this entry.
    weights_.add(features.data(), features.size(), &cached_scores_[i * classes]);
    index.push_back({info.raw, static_cast<uint32_t>(i)});
  }
  cache_index_ = KeyTable(index);
}

void Tagger::build_neighbour_rows() {
  const uint32_t classes = static_cast<uint32_t>(joint_tag_.size());
  const size_t row_bytes = size_t{kNeighbours} * classes * sizeof(int16_t);
  // Entries are the cached words that fit plus the start and end pads, which are always allocated.
  const size_t fit = kNeighbourRowBytes / row_bytes;  // entries, the two pads included
  neighbour_forms_ = static_cast<uint32_t>(std::min(cached_info_.size(), fit > 2 ? fit - 2 : 0));
  const size_t entries = neighbour_forms_ + size_t{2};
  neighbour_rows_.assign(entries * kNeighbours * classes, 0);
  neighbour_roles_.assign(entries, 0);
  std::vector<uint64_t> features;
  std::vector<int32_t> sums(classes);
  for (size_t e = 0; e < entries; ++e) {
    // The entry at neighbour_forms_ is the start pad and the next one is the end pad, matching the
    // choices in add_neighbour_rows().
    const WordInfo& word = e < neighbour_forms_ ? cached_info_[e] : pad_word(e == neighbour_forms_);
    for (unsigned role = 0; role < kNeighbours; ++role) {
      features.clear();
      neighbour_features(static_cast<Neighbour>(role), word, features);
      std::fill(sums.begin(), sums.end(), 0);
      weights_.add(features.data(), features.size(), sums.data());
      const bool fits = std::all_of(sums.begin(), sums.end(),
                                    [](int32_t v) { return v >= INT16_MIN && v <= INT16_MAX; });
      // Scores are stored as 16 bits. A role whose sums overflow gets no row, and its features are
      // then counted normally during decoding.
      if (!fits) continue;
      std::copy(sums.begin(), sums.end(), &neighbour_rows_[(e * kNeighbours + role) * classes]);
      neighbour_roles_[e] |= 1u << role;
    }
  }
}

// A neighbour before the text uses the start pad row and one past it the end pad row. A cached
// word within the first neighbour_forms_ entries uses its own row. Any other neighbour adds
// nothing, and its bit stays clear.
unsigned Tagger::add_neighbour_rows(const uint32_t* cached, size_t n, size_t i,
                                    const uint32_t* first, const uint32_t* last,
                                    int32_t* scores) const {
  const uint32_t classes = static_cast<uint32_t>(joint_tag_.size());
  const int16_t* rows[kNeighbours];
  size_t count = 0;
  unsigned added = 0;
  for (unsigned role = 0; role < kNeighbours; ++role) {
    const std::ptrdiff_t j = static_cast<std::ptrdiff_t>(i) + kNeighbourOffset[role];
    const uint32_t entry = j < 0                          ? neighbour_forms_
                           : static_cast<size_t>(j) >= n  ? neighbour_forms_ + 1
                           : cached[j] < neighbour_forms_ ? cached[j]
                                                          : KeyTable::kMissing;
    if (entry == KeyTable::kMissing || !(neighbour_roles_[entry] & (1u << role))) continue;
    rows[count++] = &neighbour_rows_[(size_t{entry} * kNeighbours + role) * classes];
    added |= 1u << role;
  }
  // With an allowed set, only those labels are updated, because only they are compared later.
  if (first) {
    for (size_t r = 0; r < count; ++r) {
      for (const uint32_t* c = first; c < last; ++c) scores[*c] += rows[r][*c];
    }
  } else {
    add_rows(rows, count, classes, scores);
  }
  return added;
}

void Tagger::decode(const SparseWeights& weights, const WordInfo* words, const uint32_t* cached,
                    size_t n, uint32_t* out, Scratch& scratch) const {
  std::vector<uint64_t>& features = scratch.features;
  std::vector<int32_t>& scores = scratch.scores;
  uint32_t classes = weights.classes();
  scores.resize(classes);
  uint32_t prev1 = kNoTag, prev2 = kNoTag;
  for (size_t i = 0; i < n; ++i) {
    auto [first, last] = allowed_labels(words[i]);
    // A set of exactly one label is taken without scoring. The 0 is overwritten whenever scoring
    // runs.
    uint32_t label = first ? *first : 0;
    if (!first || last - first > 1) {
      features.clear();
      uint32_t entry = cached ? cached[i] : KeyTable::kMissing;
      // An uncached word starts from zero scores, and its word features join the context features
      // to be added together.
      if (entry == KeyTable::kMissing) {
        std::fill(scores.begin(), scores.end(), 0);
        word_features(words[i], features);
      } else {
        const int32_t* cached_row = &cached_scores_[size_t{entry} * classes];
        // Labels outside the allowed set stay 0 but are never compared, since argmax_of() reads
        // only [first, last).
        if (first) {
          std::fill(scores.begin(), scores.end(), 0);
          for (const uint32_t* c = first; c < last; ++c) scores[*c] = cached_row[*c];
        } else {
          std::copy(cached_row, cached_row + classes, scores.begin());
        }
      }
      const unsigned skip =
          cached ? add_neighbour_rows(cached, n, i, first, last, scores.data()) : 0;
      // `skip` holds the roles already added as rows, so their features are not counted twice.
      context_features(words, n, i, prev1, prev2, features, skip);
      // A word with a known set of labels needs the scores of those only.
      weights.add_some(features.data(), features.size(), first, last, scores.data());
      label = first ? argmax_of(scores.data(), first, last) : argmax(scores.data(), classes);
    }
    out[i] = label;
    prev2 = prev1;
    prev1 = label;
  }
}

void Tagger::predict(Doc& doc, Scratch& scratch) const {
  const TextWords& text = described_words(doc);
  const size_t n = text.info.size();
  scratch.words.resize(n);
  scratch.cached.resize(n);
  scratch.features.reserve(kFeatureReserve);
  for (size_t k = 0; k < n; ++k) {
    const WordInfo& described = text.info[k];
    WordInfo& word = scratch.words[k];
    const uint32_t entry = cache_index_.find(described.raw);
    scratch.cached[k] = entry;
    if (entry != KeyTable::kMissing) {
      // The cached description comes from the form alone. capitals_near and quote are taken from
      // this text's own description instead.
      word = cached_info_[entry];
      word.capitals_near = described.capitals_near;
      word.quote = described.quote;
    } else {
      word = described;
      lookup_ambiguity(word);
    }
  }
  scratch.predicted.resize(n);
  decode(weights_, scratch.words.data(), scratch.cached.data(), n, scratch.predicted.data(),
         scratch);
}

// Space tokens are labelled first. Then the words listed in doc.words.where receive their
// predicted labels by position.
void Tagger::process(Doc& doc) const {
  doc.pos_guess.assign(doc.tokens.size(), std::string());
  for (size_t i = 0; i < doc.tokens.size() && i < doc.is_space.size(); ++i) {
    if (!doc.is_space[i]) continue;
    doc.tokens[i].tag = kSpaceTag;
    doc.pos_guess[i] = "SPACE";
  }
  // A fresh Scratch per call keeps the const model free of per-call state.
  Scratch scratch;
  predict(doc, scratch);
  const std::vector<size_t>& where = doc.words.where;
  for (size_t k = 0; k < where.size(); ++k) {
    doc.tokens[where[k]].tag = fine_of(scratch.predicted[k]);
    doc.pos_guess[where[k]] = coarse_of(scratch.predicted[k]);
  }
}

// The order of writes must match read().
void Tagger::write(BinaryWriter& out) const {
  out.strings(labels_);
  out.strings(coarse_);
  out.u32s(joint_tag_);
  out.u32s(joint_pos_);
  out.u64(amb_values_.size());
  for (uint64_t v : amb_values_) out.u64(v);
  word_amb_.write(out);
  out.u32s(set_ends_);
  out.u32s(set_labels_);
  allowed_.write(out);
  weights_.write(out);
  out.strings(cached_forms_);
  out.u64(lex_values_.size());
  for (uint64_t v : lex_values_) out.u64(v);
  word_lex_.write(out);
  // read() expects a trailing label table and requires it to be empty.
  KeyTable().write(out);  // the empty table of settled labels (see read())
}

std::unique_ptr<Tagger> Tagger::read(BinaryReader& in) {
  std::unique_ptr<Tagger> tagger(new Tagger());
  tagger->labels_ = in.strings();
  tagger->coarse_ = in.strings();
  tagger->joint_tag_ = in.u32s();
  tagger->joint_pos_ = in.u32s();
  size_t classes = tagger->joint_tag_.size();
  if (classes == 0 || classes != tagger->joint_pos_.size() || classes > 0xffff) {
    in.fail("the label tables do not match");
  }
  for (size_t c = 0; c < classes; ++c) {
    if (tagger->joint_tag_[c] >= tagger->labels_.size() ||
        tagger->joint_pos_[c] >= tagger->coarse_.size()) {
      in.fail("a label index is out of range");
    }
  }
  size_t n = in.count(8);
  tagger->amb_values_.resize(n);
  for (size_t i = 0; i < n; ++i) tagger->amb_values_[i] = in.u64();
  tagger->word_amb_ = KeyTable::read(in, static_cast<uint32_t>(n));
  tagger->set_ends_ = in.u32s();
  tagger->set_labels_ = in.u32s();
  // Ends must rise strictly and stay within set_labels_, so every set is non-empty. {2, 5} passes;
  // {2, 2} fails.
  uint32_t previous = 0;
  for (uint32_t end : tagger->set_ends_) {
    if (end <= previous || end > tagger->set_labels_.size()) in.fail("a label set is malformed");
    previous = end;
  }
  // The last end must cover all of set_labels_.
  if (previous != tagger->set_labels_.size()) in.fail("a label set is malformed");
  for (uint32_t label : tagger->set_labels_) {
    if (label >= classes) in.fail("a label set names a label out of range");
  }
  tagger->allowed_ = KeyTable::read(in, static_cast<uint32_t>(tagger->set_ends_.size()));
  tagger->weights_ = SparseWeights::read(in, static_cast<uint32_t>(classes));
  tagger->cached_forms_ = in.strings();
  // Caps the cache at 2^20 forms and 2^24 scores so that a file cannot demand unbounded memory for
  // cached_scores_.
  if (tagger->cached_forms_.size() > kMaxCachedForms ||
      tagger->cached_forms_.size() * classes > kMaxCachedScores)
    in.fail("the word cache is too large");
  for (const std::string& form : tagger->cached_forms_) {
    // Every cached form must be non-empty, valid UTF-8.
    if (form.empty() || find_invalid_utf8(form)) in.fail("the word cache holds an invalid word");
  }
  size_t classes_count = in.count(8);
  tagger->lex_values_.resize(classes_count);
  for (uint64_t& v : tagger->lex_values_) v = in.u64();
  tagger->word_lex_ = KeyTable::read(in, static_cast<uint32_t>(classes_count));
  // Format 1 ends with a table of labels settled by word and POS, which a tagger leaves empty.
  if (KeyTable::read(in, static_cast<uint32_t>(classes)).size() != 0)
    in.fail("the table of settled labels is not empty");
  in.expect_end();
  in.release_image();
  // build_cache() runs first because build_neighbour_rows() reads cached_info_.
  tagger->build_cache();
  tagger->build_neighbour_rows();
  return tagger;
}

}  // namespace parlune::detail
