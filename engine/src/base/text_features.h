// Word-level text helpers shared by the trained components: lower-casing, word shapes,
// character prefixes and suffixes.
#pragma once

#include <string>
#include <string_view>

namespace parlune::detail {

// Lower-cases `s` into `out` (ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic letters;
// ligatures such as "ﬁ" become their letters, soft hyphens are dropped, other characters are
// copied). `s` must be valid UTF-8.
void lower_utf8(std::string_view s, std::string& out);
std::string lower_utf8(std::string_view s);

// The lower-case form of one character (same letter ranges as lower_utf8).
char32_t lower_code_point(char32_t c);

// Upper-cases every letter (same letter ranges as lower_utf8).
std::string upper_utf8(std::string_view s);

// Upper-cases the first character (same letter ranges as lower_utf8).
std::string capitalize_first(std::string_view s);

// Shape of a word: upper-case letters -> 'X', other letters -> 'x', digits and number
// characters ("½") -> 'd', currency signs -> '$', '%', '‰' and '°' -> '%', other ASCII characters
// kept, the rest '*'; runs of one symbol are cut after four ("Xxxx", "dd.dd", "X.X.").
void word_shape(std::string_view s, std::string& out);

// "$" for a word that is one currency sign ("€"), "%" for one sign written after numbers ("°",
// "‰"), else empty: the tagger reads such signs as the treebank's "$" and "%".
std::string_view sign_stand_in(std::string_view word);

// Byte length of the first `n` characters of `s` (all of `s` when it has fewer).
size_t prefix_bytes(std::string_view s, size_t n);
// Byte length of the last `n` characters of `s` (all of `s` when it has fewer).
size_t suffix_bytes(std::string_view s, size_t n);
// Number of characters (code points) of UTF-8 text.
size_t char_count(std::string_view s);

// Character classes of a word.
enum WordFlag : unsigned {
  kHasDigit = 1,
  kHasHyphen = 2,
  kHasUpper = 4,
  kAllUpper = 8,
  kInitialUpper = 16,
  kAllDigits = 32,
  kHasLetter = 64,
};
unsigned word_flags(std::string_view s);

}  // namespace parlune::detail
