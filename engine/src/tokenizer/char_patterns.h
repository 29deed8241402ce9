// Character patterns of the tokenizer: code points and their classes around a position, runs
// of punctuation, and whole-token shapes (numbers, acronyms, e-mail addresses, handles).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/char_class.h"
#include "base/utf8.h"

namespace parlune::detail {

inline char32_t code_point_at(std::string_view s, size_t i, size_t& len) {
  size_t j = i;
  char32_t c = next_code_point(s, j);
  len = j - i;
  return c;
}

// The code point that ends at byte `end`; `len` receives its length.
inline char32_t code_point_before(std::string_view s, size_t end, size_t& len) {
  size_t start = end - 1;
  while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
  return code_point_at(s, start, len);
}

inline bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_ascii_alnum(char c) { return is_ascii_letter(c) || is_ascii_digit(c); }
inline bool is_sentence_punct(char32_t c) { return c == '.' || c == '!' || c == '?'; }
// ASCII characters whose runs ("---", "***", "<<", "==--") make one token.
inline bool is_line_char(char32_t c) {
  return c == '-' || c == '*' || c == '=' || c == '_' || c == '~' || c == '#' || c == '<' ||
         c == '>' || c == '+' || c == '\\' || c == '|' || c == '^' || c == '/';
}

// Characters that make one token with their neighbours of the same family: "?!", "==--".
inline int run_family(char32_t c) {
  if (is_sentence_punct(c)) return 1;
  if (is_line_char(c)) return 2;
  if (c == '$') return 3;
  return 0;
}

// Length of the run of characters of `family` at the start (or, backwards, at the end) of s.
inline size_t run_at_start(std::string_view s, int family) {
  size_t n = 0;
  while (n < s.size() && run_family(static_cast<unsigned char>(s[n])) == family) ++n;
  return n;
}
inline size_t run_at_end(std::string_view s, int family) {
  size_t n = 0;
  while (n < s.size() && run_family(static_cast<unsigned char>(s[s.size() - 1 - n])) == family) ++n;
  return n;
}

inline void ascii_lower(std::string_view s, std::string& out) {
  out.assign(s.data(), s.size());
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

inline CharClass class_at(std::string_view s, size_t i) {
  size_t len;
  return char_class(code_point_at(s, i, len));
}

inline CharClass class_before(std::string_view s, size_t end) {
  size_t len;
  return char_class(code_point_before(s, end, len));
}

// Length of a run of marks (and zero-width-joined symbols) starting at byte i.
inline size_t marks_from(std::string_view s, size_t i) {
  size_t start = i;
  while (i < s.size()) {
    size_t len;
    char32_t c = code_point_at(s, i, len);
    if (char_class(c) != CharClass::Mark) break;
    i += len;
    if (c == 0x200D && i < s.size()) {  // zero-width joiner: the next symbol belongs here
      size_t next_len;
      CharClass k = char_class(code_point_at(s, i, next_len));
      if (k == CharClass::Symbol) i += next_len;
    }
  }
  return i - start;
}

// Start of the character (with its marks and joined symbols) that ends at byte `end`.
inline size_t grapheme_start_before(std::string_view s, size_t end) {
  size_t start = end;
  while (start > 0) {
    size_t len;
    char32_t c = code_point_before(s, start, len);
    start -= len;
    if (char_class(c) == CharClass::Mark) continue;
    // A symbol joined by a zero-width joiner to what precedes it.
    if (start >= 3 && s.compare(start - 3, 3, "\xE2\x80\x8D") == 0) {
      start -= 3;
      continue;
    }
    break;
  }
  return start;
}

// Length of `s` without its final punctuation when an underscore joins two of its other
// characters ("§_25_odst._3" of "§_25_odst._3,"), else 0.
size_t underscore_joined_length(std::string_view s);
// "U.S.", "e.g.", "J.": letters each followed by a period.
bool is_acronym(std::string_view s);
// ".NET", ".docx", ".tar.gz": a name that starts with a period.
bool is_dotted_name(std::string_view s);
// Length of the dotted name at the start of s, without the periods that end it.
size_t dotted_name_length(std::string_view s);
inline bool is_closing_bracket(char c) {
  return c == '>' || c == ')' || c == ']' || c == '}' || c == '"' || c == '\'';
}
// "@user", "#topic".
bool is_handle(std::string_view s);
// "01-Feb-02", "3-Mar-2001": a day, a month's short name and a year joined by hyphens.
bool is_hyphen_date(std::string_view s);
// Length of "'73" (a year's last two digits after an apostrophe, ' or ’) at the start of s
// when no letter or digit follows, else 0.
size_t short_year_length(std::string_view s);
bool is_email(std::string_view s);

}  // namespace parlune::detail
