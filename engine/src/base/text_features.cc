/*
 * Provides case mapping, word shapes, affix lengths and character flags over UTF-8 text, the
 * building blocks of string features. Case mapping covers ASCII, Latin-1, Latin Extended-A, basic
 * Greek and basic Cyrillic; other code points pass through unchanged. lower_utf8 also expands
 * ligatures and drops soft hyphens, so "ﬁrst" gives the same lowered form as "first". Decoding
 * goes through next_code_point, and prefix_bytes through utf8_length.
 */
#include "base/text_features.h"

#include "base/char_class.h"
#include "base/utf8.h"

namespace parlune::detail {
namespace {

char32_t lower_cp(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  // Latin-1 capitals À..Þ, except ×, have their lower forms 0x20 above.
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x130) return 'i';
    // In these two runs the capitals have odd code points; elsewhere in Latin Extended-A they are
    // even. Examples: 0x139 gives 0x13A, and 0x100 gives 0x101.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 1) ? c + 1 : c;
    // Ÿ lowers to ÿ, which lies outside this block.
    if (c == 0x178) return 0xFF;
    // Dotless ı, ĸ, ŉ and ſ are returned unchanged.
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    return (c % 2 == 0) ? c + 1 : c;
  }
  // Greek capitals Α..Ϋ, skipping the unassigned 0x3A2.
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  // Cyrillic Ѐ..Џ lower to ѐ..џ, 0x50 above.
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

char32_t upper_cp(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (c >= 0x100 && c <= 0x17F) {
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 0) ? c - 1 : c;
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F || c == 0x130) return c;
    return (c % 2 == 1) ? c - 1 : c;
  }
  // Skips final sigma ς, which stays as written.
  if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) return c - 32;
  if (c >= 0x430 && c <= 0x44F) return c - 32;
  if (c >= 0x450 && c <= 0x45F) return c - 80;
  return c;
}

// A code point counts as upper when lowering changes it, so İ is upper, and letters outside the
// mapped scripts are never upper.
bool is_upper_cp(char32_t c) { return lower_cp(c) != c; }

// Digits of any script and number characters such as "½" or "²".
bool is_digit_cp(char32_t c) {
  if (c < 0x80) return c >= '0' && c <= '9';
  return char_class(c) == CharClass::Digit;
}

// "$", "£", "€" and the other currency signs: one shape, so that all follow "$".
bool is_currency_cp(char32_t c) {
  return c == '$' || (c >= 0xA2 && c <= 0xA5) || (c >= 0x20A0 && c <= 0x20CF);
}

// "%", "‰", "°": signs written after a number, one shape.
bool is_unit_sign_cp(char32_t c) { return c == '%' || c == 0x2030 || c == 0xB0; }

// Letters written as one ligature character in some fonts' text: "ﬁ" -> "fi".
const char* ligature_letters(char32_t c) {
  static const char* const kLetters[] = {"ff", "fi", "fl", "ffi", "ffl", "st", "st"};
  // 0xFB05 and 0xFB06 both map to "st".
  return c >= 0xFB00 && c <= 0xFB06 ? kLetters[c - 0xFB00] : nullptr;
}

constexpr char32_t kSoftHyphen = 0xAD;

bool is_letter_cp(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  // Below 0xC0, only ª, µ and º count as letters.
  if (c < 0xC0) return c == 0xAA || c == 0xB5 || c == 0xBA;
  if (c == 0xD7 || c == 0xF7) return false;
  if (c >= 0x2000 && c <= 0x2BFF) return false;  // punctuation, symbols, arrows
  if (c >= 0x3000 && c <= 0x303F) return false;  // CJK punctuation
  // Any other code point outside the excluded ranges counts as a letter, CJK and other scripts
  // included.
  return true;
}

// Encodes one code point in one to four bytes, by its size.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

char32_t lower_code_point(char32_t c) { return lower_cp(c); }

void lower_utf8(std::string_view s, std::string& out) {
  out.clear();
  for (size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      // ASCII bytes are lowered directly, without decoding.
      out.push_back((b >= 'A' && b <= 'Z') ? static_cast<char>(b + 32) : static_cast<char>(b));
      ++i;
    } else {
      // Ligatures become their letters and soft hyphens go, so that "ﬁrst" and
      // "ﬁ\u00ADrst" read as "first".
      char32_t c = next_code_point(s, i);
      if (const char* letters = ligature_letters(c))
        out.append(letters);
      else if (c != kSoftHyphen)
        append_utf8(out, lower_cp(c));
    }
  }
}

std::string lower_utf8(std::string_view s) {
  std::string out;
  lower_utf8(s, out);
  return out;
}

std::string upper_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  // Unlike lower_utf8, this keeps ligatures and soft hyphens.
  for (size_t i = 0; i < s.size();) append_utf8(out, upper_cp(next_code_point(s, i)));
  return out;
}

std::string capitalize_first(std::string_view s) {
  std::string out;
  if (s.empty()) return out;
  size_t i = 0;
  append_utf8(out, upper_cp(next_code_point(s, i)));
  // Only the first code point changes; the rest is copied byte for byte.
  out.append(s.substr(i));
  return out;
}

std::string_view sign_stand_in(std::string_view word) {
  size_t i = 0;
  if (word.empty()) return {};
  const char32_t c = next_code_point(word, i);
  // Only a word of a single code point qualifies: "€" gives "$", "°" gives "%", and "€5" gives an
  // empty view.
  if (i != word.size()) return {};
  return is_currency_cp(c) ? "$" : is_unit_sign_cp(c) ? "%" : std::string_view();
}

void word_shape(std::string_view s, std::string& out) {
  out.clear();
  char last = 0;
  int run = 0;
  for (size_t i = 0; i < s.size();) {
    char32_t c = next_code_point(s, i);
    char mapped;
    if (is_digit_cp(c)) {
      mapped = 'd';
    } else if (is_currency_cp(c)) {
      mapped = '$';
    } else if (is_unit_sign_cp(c)) {
      mapped = '%';
    } else if (is_letter_cp(c)) {
      mapped = is_upper_cp(c) ? 'X' : 'x';
    } else if (c < 0x80) {
      mapped = static_cast<char>(c);
    } else {
      // Other non-ASCII characters that are not letters, such as arrows or CJK punctuation, become
      // '*'.
      mapped = '*';
    }
    // Runs of more than four of the same mark are cut: "Washington" gives "Xxxxx", and "$12.50"
    // gives "$dd.dd".
    run = (mapped == last) ? run + 1 : 1;
    last = mapped;
    if (run <= 4) out.push_back(mapped);
  }
}

size_t prefix_bytes(std::string_view s, size_t n) {
  size_t i = 0;
  for (size_t k = 0; k < n && i < s.size(); ++k) {
    // Steps over n code points using the length utf8_length gives for each lead byte. The result
    // is clamped to the string's size in case the last step runs past the end.
    i += utf8_length(static_cast<unsigned char>(s[i]));
  }
  return i < s.size() ? i : s.size();
}

size_t suffix_bytes(std::string_view s, size_t n) {
  size_t i = s.size();
  for (size_t k = 0; k < n && i > 0; ++k) {
    --i;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  }
  return s.size() - i;
}

size_t char_count(std::string_view s) {
  size_t n = 0;
  // Counts lead bytes and skips continuation bytes.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

unsigned word_flags(std::string_view s) {
  unsigned flags = 0;
  // all_digits starts false for "", so an empty word gets no flags at all.
  bool all_upper = true, all_digits = !s.empty(), first = true;
  for (size_t i = 0; i < s.size();) {
    char32_t c = next_code_point(s, i);
    bool digit = is_digit_cp(c);
    if (digit)
      flags |= kHasDigit;
    else
      all_digits = false;
    if (c == '-') flags |= kHasHyphen;
    if (is_letter_cp(c)) {
      flags |= kHasLetter;
      if (is_upper_cp(c)) {
        flags |= kHasUpper;
        // Set only when the very first code point is an upper letter.
        if (first) flags |= kInitialUpper;
      } else {
        all_upper = false;
      }
    }
    first = false;
  }
  // Characters that are not letters do not clear all_upper, so "USA-2" gets kAllUpper along with
  // kHasHyphen and kHasDigit.
  if ((flags & kHasUpper) && all_upper) flags |= kAllUpper;
  if (all_digits) flags |= kAllDigits;
  return flags;
}

}  // namespace parlune::detail
