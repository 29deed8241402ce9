// The text a language identifier looks at: lower-cased letters with one blank for every run
// of anything else, and the counts that tell prose from numbers and program code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/hashing.h"

namespace parlune::detail {

struct LangIdText {
  // Lower-cased letters, combining marks and word-inner apostrophes ("'"); every run of
  // other characters is one blank, and the text begins and ends with one.
  std::u32string chars;
  size_t letters = 0;  // letters among `chars`
  // Characters of the words read that are not white space, a run of one sign counted once.
  size_t visible = 0;
  size_t words = 0;    // runs of characters between white space read
  // Words left out as not prose: those with a sign of program code, addresses or markup
  // (@ _ = / \ < > { } [ ] | # & ~ ^ ` * +, or "(" right after a letter).
  size_t code_words = 0;
};

// Reads the words of at most `max_chars` characters of `text` into `out`, code words left
// out; false when those characters are not valid UTF-8.
bool read_langid_text(std::string_view text, size_t max_chars, LangIdText& out);

// The lower-case form of a letter, over the scripts of the release (Latin with its extensions
// and Vietnamese letters, Greek, Cyrillic, Armenian); other characters unchanged.
char32_t fold_letter(char32_t c);

// Calls `feature(hash)` with the hash of every n-gram of 1..max_order characters of `chars`
// (a lone blank is no n-gram) and of every whole word (a run of characters between blanks).
template <class Feature>
void for_each_feature(const std::u32string& chars, int max_order, Feature&& feature) {
  const size_t size = chars.size();
  uint64_t word = 0;
  for (size_t i = 0; i < size; ++i) {
    if (chars[i] == U' ') {
      if (word != 0) feature(word);
      word = 0;
    } else {
      word = hash_combine(word == 0 ? 0x2545f4914f6cdd1dULL : word, chars[i]);
    }
    uint64_t h = 0x51ed270b27a3c5f1ULL;
    for (int n = 1; n <= max_order && i + n <= size; ++n) {
      h = hash_combine(h, chars[i + n - 1]);
      if (n == 1 && chars[i] == U' ') continue;
      feature(h);
    }
  }
  if (word != 0) feature(word);
}

// The table row of a feature hash with 2^bits rows.
inline uint32_t feature_row(uint64_t hash, int bits) {
  return static_cast<uint32_t>(hash >> (64 - bits));
}

}  // namespace parlune::detail
