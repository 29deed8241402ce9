// Joining syllables into words, and the file form of what joins them.
#include "tokenizer/syllable_words.h"

#include <algorithm>

#include "base/char_class.h"
#include "base/hashing.h"
#include "base/text_features.h"
#include "base/utf8.h"

namespace parlune::detail {
namespace {

// decide() stops joining once the word read so far has this many syllables, so no joined word is
// longer.
constexpr size_t kMaxSyllables = 8;             // a longer run of joined syllables is cut
// Checked by read() on every entry of both lists.
constexpr size_t kMaxEntryBytes = 256;          // of a dictionary entry in the file
constexpr size_t kMaxEntries = 4'000'000;       // per dictionary list in the file
// Hashed in by features() wherever an offset falls outside the run, in place of a syllable's hash.
constexpr uint64_t kNone = 0x5f3a9c1d2b4e6f70;  // the hash of "no syllable here"

// Mixed into every key by key(), so equal values under different templates give different keys;
// renumbering changes every key that features() makes.
enum Kind : uint64_t {
  kBias = 1,
  kNext,
  kThis,
  kBefore,
  kAfterNext,
  kPair,
  kPairBefore,
  kPairAfter,
  kShapes,
  kTripleBefore,
  kTripleAfter,
  kWordKnown,
  kWordBegins,
  kPairKnown,
  kNextPairKnown,
  kPreviousPairKnown,
  kLength,
  kDictionaryShapes,
  kNextSingle,
  kWordSingle,
  kRoles,
};

// 'U' two or more letters, all capitals ("HCM"), 'C' capitalised, 'l' lower-case letter,
// 'D' digit, 'p' anything else.
char shape_of(std::string_view written, std::string_view lower) {
  // i walks `written` and j walks `lower` in step, one code point each; lowering is assumed to
  // keep the number of code points.
  size_t i = 0, j = 0;
  const char32_t c = next_code_point(written, i);
  const CharClass k = char_class(c);
  if (k == CharClass::Digit) return 'D';
  if (k != CharClass::Letter) return 'p';
  // The first code point is unchanged by lowering, so it is lower case: "hà" gives 'l'.
  if (next_code_point(lower, j) == c) return 'l';
  // A lone capital letter is 'C', not 'U': "A" gives 'C'.
  if (i == written.size()) return 'C';
  while (i < written.size()) {
    const char32_t d = next_code_point(written, i);
    const char32_t e = next_code_point(lower, j);
    // Any later code point unchanged by lowering makes it 'C': "Hà" gives 'C', while "HCM" changes
    // at every code point and reaches 'U'.
    if (d == e) return 'C';  // a lower-case letter or no letter
  }
  return 'U';
}

// Unused values stay 0, so a template of one value hashes like a call that passes zeros
// explicitly.
uint64_t key(Kind kind, uint64_t a, uint64_t b = 0, uint64_t c = 0) {
  return nonzero_key(hash_combine(hash_combine(hash_combine(kind, a), b), c));
}

}  // namespace

void SyllableDictionary::lower(std::string_view written, std::string& out) {
  lower_utf8(written, out);
  // Ơ and Ư (U+01A0, U+01AF), and the letters with marks of Latin Extended Additional
  // (U+1E00-U+1E95, U+1EA0-U+1EFF) whose capitals are even and lower case the next code point:
  // in UTF-8 that is one more in the last byte.
  for (size_t i = 0; i + 1 < out.size(); ++i) {
    // Looks at each byte as the lead of a possible sequence; a two-byte sequence is not skipped,
    // but its second byte is a continuation byte and matches no lead tested here.
    const unsigned char lead = out[i], second = out[i + 1];
    if (lead == 0xC6 && (second == 0xA0 || second == 0xAF)) {
      ++out[i + 1];
    } else if (lead == 0xE1 && i + 2 < out.size()) {
      const unsigned char last = out[i + 2];
      // Decodes a three-byte sequence whose lead is 0xE1. Example: "Ủ" is E1 BB A6, so 0x1000 |
      // (0x3B << 6) | 0x26 = 0x1EE6, which is even and in range; its last byte becomes A7, giving
      // U+1EE7 "ủ". An even code point has an even last byte, so adding one never carries into the
      // second byte.
      const char32_t c = 0x1000 | ((second & 0x3F) << 6) | (last & 0x3F);
      if (c % 2 == 0 && ((c >= 0x1E00 && c <= 0x1E95) || (c >= 0x1EA0 && c <= 0x1EFF)))
        ++out[i + 2];
      // Skips the two continuation bytes of this sequence.
      i += 2;
    }
  }
}

// Files a word under every role the features ask about. Example: "hồ chí minh" adds prefixes "hồ"
// and "hồ chí", heads "hồ" and "chí", tails "chí" and "minh", and the word itself; a word without
// a blank only becomes a single.
void SyllableDictionary::add_word(const std::string& lower) {
  if (lower.find(' ') == std::string::npos) {
    singles.insert(lower);
    return;
  }
  size_t from = 0;
  for (size_t blank = lower.find(' '); blank != std::string::npos;
       blank = lower.find(' ', from)) {
    prefixes.insert(lower.substr(0, blank));
    heads.insert(lower.substr(from, blank - from));
    from = blank + 1;
    const size_t end = lower.find(' ', from);
    // For the last blank, end is npos and substr takes the rest of the word.
    tails.insert(lower.substr(from, end == std::string::npos ? end : end - from));
  }
  words.insert(lower);
}

// Fills the scratch for one run; `syllables` keeps the caller's views, so the texts they point
// into must outlive the run's use.
void SyllableWords::Run::set(const std::vector<std::string_view>& written) {
  syllables = written;
  lower.resize(written.size());
  shapes.resize(written.size());
  for (size_t k = 0; k < written.size(); ++k) {
    SyllableDictionary::lower(written[k], lower[k]);
    shapes[k] = shape_of(written[k], lower[k]);
  }
}

// Needs i + 1 < run.lower.size(): the syllable after the blank is read directly, without the
// bounds check of `at`.
void SyllableWords::features(const Run& run, size_t i, const std::string& word, size_t length,
                             const SyllableDictionary& dictionary, std::vector<uint64_t>& out) {
  const size_t n = run.lower.size();
  // Returns the lower-cased syllable at offset d from k, or null outside the run; h() then gives
  // kNone and shape() gives '<'.
  auto at = [&](size_t k, ptrdiff_t d) -> const std::string* {
    const ptrdiff_t j = static_cast<ptrdiff_t>(k) + d;
    return j >= 0 && static_cast<size_t>(j) < n ? &run.lower[j] : nullptr;
  };
  auto h = [&](ptrdiff_t d) {
    const std::string* s = at(i, d);
    return s ? hash_bytes(*s) : kNone;
  };
  auto shape = [&](ptrdiff_t d) -> uint64_t {
    const ptrdiff_t j = static_cast<ptrdiff_t>(i) + d;
    return j >= 0 && static_cast<size_t>(j) < n ? static_cast<unsigned char>(run.shapes[j]) : '<';
  };
  auto known_pair = [&](ptrdiff_t d) -> uint64_t {
    const std::string *a = at(i, d), *b = at(i, d + 1);
    // 1 when the syllables at offsets d and d + 1 together make a dictionary word of exactly two
    // syllables, else 0.
    return a && b && dictionary.words.count(*a + ' ' + *b);
  };
  const uint64_t before = h(-1), self = h(0), next = h(1), after_next = h(2);
  // The word read so far extended by the next syllable: `known` asks whether it is a whole
  // dictionary word, `begins` whether it is a proper prefix of one.
  const std::string longer = word + ' ' + run.lower[i + 1];
  const uint64_t known = dictionary.words.count(longer), begins = dictionary.prefixes.count(longer);
  const uint64_t next_known = known_pair(1);
  // Packs the four shapes from the syllable before to the one after next, one byte each, the
  // earliest in the highest byte.
  const uint64_t shapes = (shape(-1) << 24) | (shape(0) << 16) | (shape(1) << 8) | shape(2);
  out.clear();
  out.push_back(key(kBias, 0));
  out.push_back(key(kNext, next));
  out.push_back(key(kThis, self));
  out.push_back(key(kBefore, before));
  out.push_back(key(kAfterNext, after_next));
  out.push_back(key(kPair, self, next));
  out.push_back(key(kPairBefore, before, self));
  out.push_back(key(kPairAfter, next, after_next));
  out.push_back(key(kShapes, shapes));
  out.push_back(key(kTripleBefore, before, self, next));
  out.push_back(key(kTripleAfter, self, next, after_next));
  out.push_back(key(kWordKnown, known));
  out.push_back(key(kWordBegins, begins));
  out.push_back(key(kPairKnown, known_pair(0)));
  out.push_back(key(kNextPairKnown, next_known));
  out.push_back(key(kPreviousPairKnown, known_pair(-1)));
  // Words of four or more syllables share one key.
  out.push_back(key(kLength, std::min<size_t>(length, 4)));
  // The three dictionary answers as one value from 0 to 7, paired with the shapes of only the two
  // syllables around the blank (mask 0xFFFF00 keeps bytes 2 and 1).
  out.push_back(key(kDictionaryShapes, known * 4 + begins * 2 + next_known, shapes & 0xFFFF00));
  out.push_back(key(kNextSingle, dictionary.singles.count(run.lower[i + 1])));
  out.push_back(key(kWordSingle, dictionary.singles.count(word), known));
  // Four bits: this syllable begins some word (8), the next continues some word (4), this one is a
  // word alone (2), the next is (1). Example: "hà" before "nội" gives 8 + 4 = 12 when neither is a
  // single.
  const uint64_t roles = dictionary.heads.count(run.lower[i]) * 8 +
                         dictionary.tails.count(run.lower[i + 1]) * 4 +
                         dictionary.singles.count(run.lower[i]) * 2 +
                         dictionary.singles.count(run.lower[i + 1]);
  out.push_back(key(kRoles, roles));
}

// Greedy, left to right: each decision changes the word read so far and so the features of the
// next blank; no earlier decision is revised.
void SyllableWords::decide(const Run& run, std::vector<unsigned char>& inside) const {
  // One flag per blank, so one fewer than the syllables; a run of zero or one syllable has none.
  inside.assign(run.lower.empty() ? 0 : run.lower.size() - 1, 0);
  if (inside.empty()) return;
  std::vector<uint64_t> keys;
  WordSoFar word{run.lower[0]};
  int32_t scores[2];
  for (size_t i = 0; i + 1 < run.lower.size(); ++i) {
    features(run, i, word.text, word.length, dictionary_, keys);
    // Both scores start at zero before the weights of this blank's keys are added to them.
    scores[0] = scores[1] = 0;
    weights_.add(keys.data(), keys.size(), scores);
    // A blank lies inside a word only when class 1 wins strictly, the word is not yet
    // kMaxSyllables long and neither syllable is punctuation; a tie splits.
    inside[i] = scores[1] > scores[0] && word.length < kMaxSyllables &&
                run.shapes[i] != 'p' && run.shapes[i + 1] != 'p';
    word.step(inside[i], run.lower[i + 1]);
  }
}

void SyllableWords::WordSoFar::step(bool inside, const std::string& next) {
  if (inside) {
    text += ' ';
    text += next;
    ++length;
  } else {
    text = next;
    length = 1;
  }
}

// Two passes: first find the runs and decide each blank, then rebuild the token list in place with
// the joined texts.
void SyllableWords::join(Doc& doc, size_t first) const {
  if (empty()) return;
  std::vector<Token>& tokens = doc.tokens;
  // Runs of plain tokens (no white space, no multiword token) with one blank between them.
  std::vector<std::pair<size_t, size_t>> runs;
  size_t covered = first;  // tokens before this belong to a multiword token already read
  for (size_t k = first; k < tokens.size();) {
    // Skips space tokens, the head of every multiword token and the words it covers. Example: a
    // head at 5 with mwt_words 2 sets covered to 7, so tokens 5 and 6 are skipped.
    if (doc.is_space[k] || k < covered || tokens[k].mwt_words >= 2) {
      if (tokens[k].mwt_words >= 2) covered = std::max(covered, k + tokens[k].mwt_words);
      ++k;
      continue;
    }
    size_t end = k + 1;
    // tokenize() folds one blank after a token into space_after and keeps any other white space as
    // a space token, so the run goes on exactly while tokens are parted by a single blank.
    while (tokens[end - 1].space_after && end < tokens.size() && !doc.is_space[end] &&
           tokens[end].mwt_words < 2)
      ++end;
    // A run of one token has no blank to decide.
    if (end - k >= 2) runs.emplace_back(k, end);
    k = end;
  }
  if (runs.empty()) return;

  // The last token of each run keeps 0, since a run of m tokens gives only m - 1 flags, copied
  // from its first token on.
  std::vector<unsigned char> inside_all(tokens.size(), 0);  // token k joins token k + 1
  Run run;
  std::vector<std::string_view> written;
  std::vector<unsigned char> inside;
  for (const auto& [begin, end] : runs) {
    written.clear();
    for (size_t k = begin; k < end; ++k) written.push_back(tokens[k].text);
    run.set(written);
    decide(run, inside);
    std::copy(inside.begin(), inside.end(), inside_all.begin() + begin);
  }
  // out never passes k, so moving token k down to out overwrites only tokens already consumed;
  // tokens before `first` are left as they are.
  size_t out = first;
  for (size_t k = first; k < tokens.size(); ++out) {
    if (out != k) {
      tokens[out] = std::move(tokens[k]);
      doc.is_space[out] = doc.is_space[k];
    }
    // Appends each joined token after a blank; the joined token takes the space_after of the last
    // one it absorbs.
    while (inside_all[k]) {
      ++k;
      tokens[out].text += ' ';
      tokens[out].text += tokens[k].text;
      tokens[out].space_after = tokens[k].space_after;
    }
    ++k;
  }
  tokens.resize(out);
  doc.is_space.resize(out);
}

// The lists are sorted so that the same model always writes the same bytes, whatever the order of
// the hash sets. Prefixes, heads and tails are not written: read() rebuilds them through
// add_word().
void SyllableWords::write(BinaryWriter& out) const {
  weights_.write(out);
  std::vector<std::string> words(dictionary_.words.begin(), dictionary_.words.end());
  std::vector<std::string> singles(dictionary_.singles.begin(), dictionary_.singles.end());
  std::sort(words.begin(), words.end());
  std::sort(singles.begin(), singles.end());
  out.strings(words);
  out.strings(singles);
}

SyllableWords SyllableWords::read(BinaryReader& in) {
  SyllableWords s;
  s.weights_ = SparseWeights::read(in, 2);
  // Words of several syllables first, then singles, in the order write() uses; each entry must
  // have a blank exactly when it belongs to the first list.
  for (const bool multi : {true, false}) {
    const std::vector<std::string> entries = in.strings();
    if (entries.size() > kMaxEntries) in.fail("too many syllable words");
    for (const std::string& e : entries) {
      const size_t blank = e.find(' ');
      // Rejects entries that add_word() would cut into empty syllables: a blank at either end or
      // two blanks in a row.
      if (e.empty() || e.size() > kMaxEntryBytes || find_invalid_utf8(e) ||
          (blank != std::string::npos) != multi || e.front() == ' ' || e.back() == ' ' ||
          e.find("  ") != std::string::npos)
        in.fail("a bad syllable word");
      s.dictionary_.add_word(e);
    }
  }
  // empty() looks only at `words`, so singles alone would make a model that joins nothing.
  if (s.dictionary_.words.empty() && !s.dictionary_.singles.empty())
    in.fail("syllable words without words of several syllables");
  return s;
}

}  // namespace parlune::detail
