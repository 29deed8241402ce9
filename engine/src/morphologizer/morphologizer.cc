/*
 * Runs the morphologizer over a document and holds its model. read() loads the feature table,
 * labels, settled words and weights in the order write() stores them, and index() derives
 * per-label class arrays and per-POS label ranges. decode() first guesses the POS of words that
 * lack one, left to right, then chooses each word's features left to right, passing the values set
 * on one word on as context for the next. choose() takes a settled word's label by lookup, or else
 * scores the POS's classes and keeps the best label training saw.
 */
#include "morphologizer/morphologizer.h"

#include <algorithm>
#include <numeric>

#include "base/hashing.h"
#include "learn/argmax.h"
#include "parlune/nlp.h"

namespace parlune::detail {
namespace {

// Classes of all labels together, so that a file cannot ask for more memory.
constexpr size_t kMaxLabelClasses = size_t{1} << 24;

}  // namespace

// Rebuilds every derived table from table_, label_pos_ and label_feats_, so those must be set
// first. A failure goes to the reader when there is one and ends in Error.
void Morphologizer::index(BinaryReader* in) {
  auto fail = [in](const char* what) {
    if (in) in->fail(what);
    throw Error(std::string("The morphologizer's tables are malformed: ") + what + ".");
  };
  const uint32_t labels = static_cast<uint32_t>(label_pos_.size());
  if (labels != label_feats_.size() || labels == 0) fail("the label tables do not match");
  labels_.clear();
  label_classes_.clear();
  label_begin_.clear();
  for (uint32_t k = 0; k < labels; ++k) {
    const uint32_t pos = label_pos_[k];
    if (pos >= table_.pos_count()) fail("a label names a POS out of range");
    const size_t slots = table_.slots_end(pos) - table_.slots_begin(pos);
    // The cap is checked before the resize, so a file with too many labels or slots fails instead
    // of allocating.
    if (label_classes_.size() + slots > kMaxLabelClasses) fail("the labels are too many");
    label_begin_.push_back(static_cast<uint32_t>(label_classes_.size()));
    label_classes_.resize(label_classes_.size() + slots);
    if (!table_.classes_of(pos, label_feats_[k], label_classes_.data() + label_begin_.back()))
      fail("a label does not fit the feature table");
    const std::string& feats = label_feats_[k];
    // POS NOUN with FEATS "Number=Sing" gives "POS=NOUN|Number=Sing"; with empty FEATS just
    // "POS=NOUN".
    labels_.push_back("POS=" + table_.pos_name(pos) + (feats.empty() ? "" : "|" + feats));
  }
  pos_label_ends_.assign(table_.pos_count(), 0);
  // Labels must come grouped by POS in non-decreasing order. Each POS's entry ends one past its
  // last label, and a POS with no labels keeps 0.
  for (uint32_t k = 0; k < labels; ++k) {
    if (k > 0 && label_pos_[k] < label_pos_[k - 1]) fail("the labels are not in order");
    pos_label_ends_[label_pos_[k]] = k + 1;
  }
  // Fills the gaps so that POS p's labels are [end of p - 1, end of p): labels with POS 0, 0, 2
  // give ends 2, 0, 3, then 2, 2, 3, so POS 1 gets the empty range [2, 2).
  for (uint32_t p = 1; p < table_.pos_count(); ++p)
    pos_label_ends_[p] = std::max(pos_label_ends_[p], pos_label_ends_[p - 1]);
  // Class p is POS p, so this identity list is the class range that guess_pos scores.
  pos_classes_.resize(table_.pos_count());
  std::iota(pos_classes_.begin(), pos_classes_.end(), 0u);
  adposition_ = table_.find_pos("ADP");
}

uint32_t Morphologizer::guess_pos(const SparseWeights& weights, const MorphContext& c, size_t i,
                                  uint32_t prev1, uint32_t prev2, Scratch& scratch) const {
  // Only the first pos_count() entries of scratch.scores are zeroed and filled, so the caller must
  // size it to at least that; decode sizes it to every class.
  scratch.features.clear();
  pos_features(c, i, prev1, prev2, scratch.features);
  const uint32_t* first = pos_classes_.data();
  const uint32_t* last = first + pos_classes_.size();
  std::fill(scratch.scores.begin(), scratch.scores.begin() + pos_classes_.size(), 0);
  weights.add_some(scratch.features.data(), scratch.features.size(), first, last,
                   scratch.scores.data());
  return argmax_of(scratch.scores.data(), first, last);
}

void Morphologizer::choose(const SparseWeights& weights, const MorphContext& c, size_t i,
                           uint32_t* chosen, Scratch& scratch) const {
  const uint32_t pos = c.pos[i];
  const FeatureTable::Slot* begin = table_.slots_begin(pos);
  const FeatureTable::Slot* end = table_.slots_end(pos);
  // A POS with no features leaves nothing to choose, and `chosen` stays untouched.
  if (begin == end) return;
  const uint32_t settled = settled_.find(settled_key(c.words[i].lower, pos));
  // Settled entries were stored under this same POS, so the label's class array has exactly end -
  // begin entries.
  if (settled != KeyTable::kMissing) {
    const uint32_t* from = label_classes_.data() + label_begin_[settled];
    std::copy(from, from + (end - begin), chosen);
    return;
  }
  // Each slot starts at its first class. Scoring only happens when some slot has two or more
  // classes, since otherwise the defaults are the only possibility.
  bool open = false;
  for (const FeatureTable::Slot* s = begin; s < end; ++s) {
    chosen[s - begin] = *s->first;
    open = open || s->last - s->first > 1;
  }
  if (!open) return;
  // This one range covers every slot only because a POS's slots have their classes stored back to
  // back. Only these scores are zeroed before add_some adds to them.
  const uint32_t* first = begin->first;
  const uint32_t* last = (end - 1)->last;
  for (const uint32_t* k = first; k < last; ++k) scratch.scores[*k] = 0;
  scratch.features.clear();
  morph_features(c, i, scratch.features);
  weights.add_some(scratch.features.data(), scratch.features.size(), first, last,
                   scratch.scores.data());
  best_combination(pos, scratch.scores.data(), chosen);
}

template <typename T>
void Morphologizer::best_combination(uint32_t pos, const T* scores, uint32_t* chosen) const {
  const uint32_t slots = static_cast<uint32_t>(table_.slots_end(pos) - table_.slots_begin(pos));
  // The first label is taken whatever its sum, and a later label replaces it only with a strictly
  // higher sum, so ties keep the earlier label. With no labels, `chosen` keeps what it held.
  T best = 0;
  const uint32_t* best_classes = nullptr;
  for (uint32_t k = pos == 0 ? 0 : pos_label_ends_[pos - 1]; k < pos_label_ends_[pos]; ++k) {
    const uint32_t* classes = label_classes_.data() + label_begin_[k];
    T sum = 0;
    for (uint32_t s = 0; s < slots; ++s) sum += scores[classes[s]];
    if (!best_classes || sum > best) best = sum, best_classes = classes;
  }
  if (best_classes) std::copy(best_classes, best_classes + slots, chosen);
}
// Instantiated for the int64_t scores used in training; the int32_t version is instantiated by the
// call in choose().
template void Morphologizer::best_combination(uint32_t, const int64_t*, uint32_t*) const;

void Morphologizer::decode(const SparseWeights& weights, const WordInfo* words, uint32_t* pos,
                           size_t n, Scratch& scratch) const {
  // Sized to every class: POS guesses use the first pos_count() entries and feature choices use
  // the classes beyond them.
  scratch.scores.resize(table_.classes());
  scratch.chosen.clear();
  scratch.chosen_at.clear();
  scratch.left.clear();
  MorphContext c;
  c.words = words;
  c.pos = pos;
  c.n = n;
  uint32_t prev1 = FeatureTable::kNoPos, prev2 = FeatureTable::kNoPos;
  // POS pass: prev1 and prev2 carry the POS just taken, whether given or guessed, with kNoPos
  // standing for the sentence start.
  for (size_t i = 0; i < n; ++i) {
    if (pos[i] == FeatureTable::kNoPos) pos[i] = guess_pos(weights, c, i, prev1, prev2, scratch);
    prev2 = prev1;
    prev1 = pos[i];
  }
  // Every pos[i] is now set, so the slot ranges are valid. c.left points into scratch.left, which
  // holds the previous word's set values; choose() reads it, and only afterwards is it rebuilt
  // from this word's choices.
  for (size_t i = 0; i < n; ++i) {
    c.adposition = adposition_before(c, i, adposition_);
    c.left = scratch.left.data();
    c.left_count = scratch.left.size();
    const size_t at = scratch.chosen.size();
    scratch.chosen_at.push_back(at);
    scratch.chosen.resize(at + (table_.slots_end(pos[i]) - table_.slots_begin(pos[i])));
    choose(weights, c, i, scratch.chosen.data() + at, scratch);
    scratch.left.clear();
    for (size_t k = at; k < scratch.chosen.size(); ++k)
      if (!table_.is_unset(scratch.chosen[k])) scratch.left.push_back(scratch.chosen[k]);
  }
}

void Morphologizer::process(Doc& doc) const {
  const TextWords& text = described_words(doc);
  const size_t n = text.info.size();
  // The POS of each word: set by an earlier component, guessed by a tagger, or none yet. A
  // POS training never saw gets no features.
  std::vector<uint32_t> pos(n);
  std::vector<unsigned char> foreign(n, 0);
  for (size_t k = 0; k < n; ++k) {
    const size_t i = text.where[k];
    // The token's own POS wins. Otherwise a tagger's guess is used when pos_guess reaches this
    // token, and failing that the POS is empty and the word is left to guess_pos.
    const std::string& known =
        !doc.tokens[i].pos.empty() || i >= doc.pos_guess.size() ? doc.tokens[i].pos : doc.pos_guess[i];
    pos[k] = known.empty() ? FeatureTable::kNoPos : table_.find_pos(known);
    // A POS that is named but unknown to the table: decode still guesses a POS for the word as
    // context, but below its FEATS are cleared and its POS text is kept.
    foreign[k] = !known.empty() && pos[k] == FeatureTable::kNoPos;
  }
  Scratch scratch;
  decode(weights_, text.info.data(), pos.data(), n, scratch);
  for (size_t k = 0; k < n; ++k) {
    Token& t = doc.tokens[text.where[k]];
    if (foreign[k]) {
      t.morph.clear();
      continue;
    }
    // Only an empty POS is filled, so a tagger's guess becomes the token's POS when the token had
    // none.
    if (t.pos.empty()) t.pos = table_.pos_name(pos[k]);
    table_.feats_text(pos[k], scratch.chosen.data() + scratch.chosen_at[k], t.morph);
  }
}

std::optional<std::string> Morphologizer::settled_features(std::string_view form,
                                                          std::string_view pos) const {
  WordInfo word;
  std::string lower, scratch;
  // The form is described as in training, so the lower-cased hash in the settled key matches.
  describe_word(form, lower, scratch, word);
  const uint32_t p = table_.find_pos(pos);
  const uint32_t label =
      p == FeatureTable::kNoPos ? KeyTable::kMissing : settled_.find(settled_key(word.lower, p));
  if (label == KeyTable::kMissing) return std::nullopt;
  return label_feats_[label];
}

void Morphologizer::write(BinaryWriter& out) const {
  table_.write(out);
  out.u32s(label_pos_);
  out.strings(label_feats_);
  settled_.write(out);
  weights_.write(out);
}

std::unique_ptr<Morphologizer> Morphologizer::read(BinaryReader& in) {
  std::unique_ptr<Morphologizer> m(new Morphologizer());
  m->table_ = FeatureTable::read(in);
  m->label_pos_ = in.u32s();
  m->label_feats_ = in.strings();
  m->index(&in);
  // index() runs before this so the settled table can be read against the label count; the weights
  // are read against the class count, and expect_end() rejects trailing bytes.
  m->settled_ = KeyTable::read(in, static_cast<uint32_t>(m->label_pos_.size()));
  m->weights_ = SparseWeights::read(in, m->table_.classes());
  in.expect_end();
  return m;
}

}  // namespace parlune::detail
