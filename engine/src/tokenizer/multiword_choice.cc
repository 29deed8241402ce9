// Deciding ambiguous multiword tokens by their context, and the file form of the decision.
#include "tokenizer/multiword_choice.h"

#include <algorithm>

#include "base/hashing.h"
#include "base/text_features.h"
#include "base/utf8.h"

namespace parlune::detail {
namespace {

// Limits that `read` uses to reject a model file.
constexpr size_t kMaxForms = 10'000;
constexpr size_t kMaxFormBytes = 64;

// The values seed the hash of the form, so that the same strings under two kinds give different
// keys. Renumbering them would change every key and no longer match stored weights.
enum Kind : uint64_t {
  kBias = 1,
  kBefore,
  kBeforeSuffix,
  kBefore2,
  kAfter,
  kAfterSuffix,
  kAfterSuffix2,
  kAfter2,
  kAround,
  kStarts,
  kAfterShape,
  kBefore2Ending,
};

// `a` and `b` are hashed with different seeds, so swapping them gives another key.
uint64_t key(Kind kind, std::string_view form, std::string_view a = {}, std::string_view b = {}) {
  return nonzero_key(hash_combine(hash_combine(hash_bytes(form, kind), hash_bytes(a, 1)),
                                  hash_bytes(b, 2)));
}

// The last `chars` characters of `s`, cut at the byte count from suffix_bytes.
std::string_view tail(std::string_view s, size_t chars) {
  return s.substr(s.size() - suffix_bytes(s, chars));
}

// A colon counts as a sentence end for this context.
bool ends_sentence(std::string_view s) { return s == "." || s == "!" || s == "?" || s == ":"; }

}  // namespace

// At a sentence start the four features of the words before are left out, and kAround uses "<s>".
// That gives 8 keys at a start and 12 elsewhere.
void MultiwordChoice::features(const Context& c, std::vector<uint64_t>& out) {
  out.clear();
  const bool starts = c.starts || ends_sentence(c.before);
  out.push_back(key(kBias, c.form));
  out.push_back(key(kStarts, c.form, starts ? "1" : "0"));
  if (!starts) {
    out.push_back(key(kBefore, c.form, c.before));
    out.push_back(key(kBeforeSuffix, c.form, tail(c.before, 3)));
    out.push_back(key(kBefore2, c.form, c.before2));
    // An auxiliary before a participle: "ai mangé des" (the article).
    out.push_back(key(kBefore2Ending, c.form, c.before2, tail(c.before, 1)));
  }
  out.push_back(key(kAfter, c.form, c.after));
  out.push_back(key(kAfterSuffix, c.form, tail(c.after, 3)));
  out.push_back(key(kAfterSuffix2, c.form, tail(c.after, 1)));
  out.push_back(key(kAfter2, c.form, c.after2));
  out.push_back(key(kAround, c.form, starts ? std::string_view("<s>") : c.before, c.after));
  // Only the first byte of the next word is used, which for a non-ASCII letter is the lead byte of
  // its sequence.
  out.push_back(key(kAfterShape, c.form, c.after.empty() ? "" : c.after.substr(0, 1)));
}

// Scores each multiword token whose form is ambiguous, then rebuilds `tokens` and `is_space` with
// each winning token merged back into one word. Tokens before `first` are left alone.
void MultiwordChoice::apply(Doc& doc, size_t first) const {
  if (empty()) return;
  auto& tokens = doc.tokens;
  // The lower-cased text of the nearest token before or after, skipping white space.
  auto word_at = [&](size_t i, std::string& out) -> bool {
    out.clear();
    // Tokens before `first` and white-space tokens give no context. When `i` is 0, `i - 1` wraps
    // and is rejected by the size test.
    if (i < first || i >= tokens.size() || doc.is_space[i]) return false;
    lower_utf8(tokens[i].text, out);
    return true;
  };
  std::vector<size_t> keep;  // first words of tokens to make one word again
  std::string lower, before, before2, after, after2;
  std::vector<uint64_t> keys;
  int32_t scores[2];
  for (size_t i = first; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    // Skips single words and any token whose words would run past the end.
    if (t.mwt_words < 2 || i + t.mwt_words > tokens.size()) continue;
    lower_utf8(t.mwt_text, lower);
    if (!form_set_.count(lower)) continue;
    Context c;
    c.form = lower;
    // A missing or white-space token before the form counts as a sentence start.
    c.starts = !word_at(i - 1, before);
    word_at(i - 2, before2);
    word_at(i + t.mwt_words, after);
    word_at(i + t.mwt_words + 1, after2);
    c.before = before;
    c.before2 = before2;
    c.after = after;
    c.after2 = after2;
    features(c, keys);
    scores[0] = scores[1] = 0;
    weights_.add(keys.data(), keys.size(), scores);
    // Class 0 means one word, class 1 means split. A tie keeps the split.
    if (scores[0] > scores[1]) keep.push_back(i);
  }
  if (keep.empty()) return;
  std::vector<Token> out;
  std::vector<unsigned char> space;
  out.reserve(tokens.size());
  space.reserve(tokens.size());
  size_t next = 0;
  // `keep` was filled in increasing order, so a single index `next` walks it alongside `i`.
  for (size_t i = 0; i < tokens.size();) {
    if (next < keep.size() && keep[next] == i) {
      Token one = std::move(tokens[i]);
      const size_t words = one.mwt_words;
      // The merged word takes the spacing of its last word.
      one.space_after = tokens[i + words - 1].space_after;
      one.text = std::move(one.mwt_text);
      one.mwt_text.clear();
      one.mwt_words = 0;
      out.push_back(std::move(one));
      space.push_back(0);
      // Skips the words that the merged token replaces.
      i += words;
      ++next;
      continue;
    }
    out.push_back(std::move(tokens[i]));
    space.push_back(doc.is_space[i]);
    ++i;
  }
  tokens = std::move(out);
  doc.is_space = std::move(space);
}

void MultiwordChoice::write(BinaryWriter& out) const {
  // Forms first, then weights, which is the order `read` expects.
  out.strings(forms_);
  weights_.write(out);
}

MultiwordChoice MultiwordChoice::read(BinaryReader& in) {
  MultiwordChoice c;
  c.forms_ = in.strings();
  // Checks the count, the byte length, UTF-8 validity and duplicates before any weights are read.
  if (c.forms_.size() > kMaxForms) in.fail("too many ambiguous multiword tokens");
  for (const auto& f : c.forms_)
    if (f.empty() || f.size() > kMaxFormBytes || find_invalid_utf8(f))
      in.fail("a bad ambiguous multiword token");
  c.form_set_.insert(c.forms_.begin(), c.forms_.end());
  // A duplicate form makes the set smaller than the list.
  if (c.form_set_.size() != c.forms_.size()) in.fail("an ambiguous multiword token listed twice");
  // Two scores per key, one for each class that `apply` compares.
  c.weights_ = SparseWeights::read(in, 2);
  return c;
}

}  // namespace parlune::detail
