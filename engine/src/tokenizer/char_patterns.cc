/*
 * Tells token shapes apart and measures prefixes of tokens, mostly by ASCII byte tests. Each
 * function looks only at the string_view it is given and keeps no state, and the length functions
 * return 0 when nothing matches.
 */
#include "tokenizer/char_patterns.h"

#include "base/typographic.h"
#include "tokenizer/tokenizer.h"

namespace parlune::detail {

// Length of the run of complete character references at the start of s: 1 to 8 digits after "&#",
// or 2 to 8 lowercase letters after "&", then ";". "&amp;&#38;x" gives 5 + 5 = 10, and the first
// incomplete reference ends the run, so "&amp;&b;" gives 5.
size_t character_references_length(std::string_view s) {
  size_t n = 0;
  while (n < s.size() && s[n] == '&') {
    size_t i = n + 1, body = 0;
    const bool numeric = i < s.size() && s[i] == '#';
    if (numeric) ++i;
    while (i < s.size() && body < 8 &&
           (numeric ? is_ascii_digit(s[i]) : (s[i] >= 'a' && s[i] <= 'z'))) {
      ++i;
      ++body;
    }
    if (body < (numeric ? 1u : 2u) || i >= s.size() || s[i] != ';') break;
    n = i + 1;
  }
  return n;
}

// True for digit groups joined by one of . , : / -, where each separator is followed by a digit. A
// leading period is allowed before a digit (".5"), and a trailing separator, as in "12.", fails.
bool is_number(std::string_view s) {
  size_t i = 0, n = s.size();
  if (i < n && s[i] == '.' && i + 1 < n && is_ascii_digit(s[i + 1])) ++i;
  if (i >= n || !is_ascii_digit(s[i])) return false;
  size_t before = 0;  // digits of the group before a hyphen
  bool after_hyphen = false;
  while (i < n) {
    size_t start = i;
    while (i < n && is_ascii_digit(s[i])) ++i;
    const size_t group = i - start;
    // Phone numbers ("713-853-3989", "3-5213") are one token; ranges ("13-17", "1998-30",
    // "2005-2006") are not.
    if (after_hyphen && (group < 3 || (before == 4 && group == 4) || (before < 3 && group < 4)))
      return false;
    if (i == n) return true;
    char sep = s[i];
    if (sep != '.' && sep != ',' && sep != ':' && sep != '/' && sep != '-') return false;
    if (i + 1 >= n || !is_ascii_digit(s[i + 1])) return false;
    after_hyphen = sep == '-';
    // before keeps the size of the previous group, so "12-345" fails (2 digits, then 3) while
    // "3-5213" passes.
    before = group;
    ++i;
  }
  return true;
}

// Length of `s` without its final punctuation when an underscore joins two of its other
// characters ("§_25_odst._3" of "§_25_odst._3,"), else 0.
size_t underscore_joined_length(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && std::string_view(",;:.!?\"").find(s[n - 1]) != std::string_view::npos) --n;
  // Trailing punctuation is stripped first, so "a_b?!" gives 3; an underscore at either end, or
  // next to another underscore as in "a__b", does not count.
  for (size_t i = 1; i + 1 < n; ++i)
    if (s[i] == '_' && s[i - 1] != '_' && s[i + 1] != '_') return n;
  return 0;
}

// "U.S.", "e.g.", "J.": letters each followed by a period.
bool is_acronym(std::string_view s) {
  if (s.size() < 2 || s.size() % 2) return false;
  for (size_t i = 0; i < s.size(); i += 2)
    if (!is_ascii_letter(s[i]) || s[i + 1] != '.') return false;
  // A single pair needs a capital, so "J." passes and "x." fails; two or more pairs may be
  // lowercase.
  return s.size() >= 4 || (s[0] >= 'A' && s[0] <= 'Z');
}

// ".NET", ".docx", ".tar.gz": a name that starts with a period.
bool is_dotted_name(std::string_view s) {
  if (s.size() < 3 || s[0] != '.' || !is_ascii_letter(s[1]) || s.back() == '.') return false;
  for (size_t i = 2; i < s.size(); ++i)
    if (!is_ascii_alnum(s[i]) && !(s[i] == '.' && s[i - 1] != '.')) return false;
  return true;
}

// Length of the dotted name at the start of s, without the periods that end it.
size_t dotted_name_length(std::string_view s) {
  // s[0] is taken to be the period and is checked by is_dotted_name; the trailing periods are
  // trimmed, so ".tar.gz." gives 7.
  size_t n = 1;
  while (n < s.size() && (is_ascii_alnum(s[n]) || s[n] == '.')) ++n;
  while (n > 1 && s[n - 1] == '.') --n;
  return is_dotted_name(s.substr(0, n)) ? n : 0;
}

// "@user", "#topic".
bool is_handle(std::string_view s) {
  if (s.size() < 2 || (s[0] != '@' && s[0] != '#')) return false;
  for (size_t i = 1; i < s.size(); ++i)
    if (!is_ascii_alnum(s[i]) && s[i] != '_') return false;
  return true;
}

bool is_hyphen_date(std::string_view s) {
  const size_t first = s.find('-'), second = s.rfind('-');
  // The first hyphen must follow one or two day digits and the last must sit four bytes later,
  // leaving three letters between them; any extra hyphen fails the letter test.
  if (first == std::string_view::npos || second != first + 4 || first < 1 || first > 2)
    return false;
  const size_t year = s.size() - second - 1;
  if (year != 2 && year != 4) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const bool digit = i < first || i > second;
    if (i == first || i == second) continue;
    if (digit ? !is_ascii_digit(s[i]) : !is_ascii_letter(s[i])) return false;
  }
  return true;
}

size_t short_year_length(std::string_view s) {
  const size_t n = apostrophe_at(s, 0);
  if (!n || s.size() < n + 2 || !is_ascii_digit(s[n]) || !is_ascii_digit(s[n + 1])) return 0;
  if (s.size() > n + 2 && is_alnum_class(class_at(s, n + 2))) return 0;
  return n + 2;
}

bool is_email(std::string_view s) {
  size_t at = s.find('@');
  if (at == std::string_view::npos || s.find('@', at + 1) != std::string_view::npos) return false;
  for (size_t i = 0; i < at; ++i) {
    char c = s[i];
    if (!is_ascii_alnum(c) && c != '.' && c != '_' && c != '%' && c != '+' && c != '-' && c != '\'')
      return false;
  }
  std::string_view domain = s.substr(at + 1);
  size_t dots = 0, label = 0;
  for (char c : domain) {
    if (c == '.') {
      if (label == 0) return false;
      ++dots;
      label = 0;
    } else if (is_ascii_alnum(c) || c == '-') {
      ++label;
    } else {
      return false;
    }
  }
  return dots >= 1 && label >= 2 && is_ascii_letter(domain.back());
}

}  // namespace parlune::detail
