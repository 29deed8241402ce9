/*
 * Recognises apostrophes (' ‘ ’ ʼ) byte by byte and maps typographic punctuation to plainer forms
 * a model may know. apostrophe_at is the step that plain_apostrophes, has_typographic_apostrophe
 * and both matchers build on, so all of them accept the same apostrophes. typographic_alternatives
 * first looks the whole token up in fixed families of quotation marks, dashes and ellipses. Only
 * tokens outside those families have their apostrophes swapped between the plain and the curly
 * form.
 */
#include "base/typographic.h"

#include <algorithm>

namespace parlune::detail {
namespace {

// Each family's forms, the plainest first.
const std::vector<std::string_view>& quote_family() {
  // A form found in two families is answered by the first family typographic_alternatives checks,
  // so "«" and "»" get the double quotation marks.
  static const std::vector<std::string_view> q = {"\"",     "\u201C", "\u201D", "\u201E",
                                                  "\u00AB", "\u00BB", "\u201F", "``",
                                                  "''"};
  return q;
}
const std::vector<std::string_view>& single_quote_family() {
  static const std::vector<std::string_view> q = {"'",      "\"",     "\u2018", "\u2019",
                                                  "\u201A", "\u2039", "\u203A", "\u00AB",
                                                  "\u00BB"};
  return q;
}
const std::vector<std::string_view>& dash_family() {
  static const std::vector<std::string_view> d = {"-",      "--",     "\u2013", "\u2014",
                                                  "\u2015", "\u2012", "---"};
  return d;
}
const std::vector<std::string_view>& ellipsis_family() {
  static const std::vector<std::string_view> e = {"...", "\u2026"};
  return e;
}

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Appends the other members of the family that holds `form`; false when none does.
bool add_family(std::string_view form, const std::vector<std::string_view>& family,
                std::vector<std::string>& out) {
  // Members are compared as whole strings, so "-" matches but "-x" does not; the family's order is
  // kept, which puts the plainest alternative first.
  if (std::find(family.begin(), family.end(), form) == family.end()) return false;
  for (std::string_view f : family)
    if (f != form) out.emplace_back(f);
  return true;
}

}  // namespace

size_t apostrophe_at(std::string_view s, size_t i) {
  if (i >= s.size()) return 0;
  const unsigned char b = static_cast<unsigned char>(s[i]);
  if (b == '\'') return 1;
  if (b == 0xE2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80) {
    const unsigned char c = static_cast<unsigned char>(s[i + 2]);
    if (c == 0x98 || c == 0x99) return 3;  // ‘ ’
  }
  if (b == 0xCA && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xBC)
    return 2;  // ʼ
  return 0;
}

bool has_typographic_apostrophe(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i)
    if (static_cast<unsigned char>(s[i]) >= 0xC0 && apostrophe_at(s, i) > 1) return true;
  return false;
}

void plain_apostrophes(std::string_view s, std::string& out, std::vector<size_t>* offsets) {
  out.clear();
  if (offsets) offsets->clear();
  for (size_t i = 0; i < s.size();) {
    const size_t n = apostrophe_at(s, i);
    // Recorded before an apostrophe is folded to one byte, so "d’o" gives "d'o" with offsets {0,
    // 1, 4, 5}.
    if (offsets) offsets->push_back(i);
    if (n) {
      out.push_back('\'');
      i += n;
    } else {
      out.push_back(s[i]);
      ++i;
    }
  }
  if (offsets) offsets->push_back(s.size());
}

size_t match_at_end(std::string_view s, std::string_view key) {
  size_t i = s.size(), k = key.size();
  while (k > 0) {
    if (i == 0) return 0;
    if (key[k - 1] == '\'') {
      // The apostrophe that ends at i, of whatever length.
      size_t found = 0;
      // An apostrophe in s may be 1, 2 or 3 bytes long, so each length is tried for one that
      // starts n bytes before i. Example: s = "l’", key = "l'": i = 4, n = 3 finds ’ at byte 1,
      // then 'l' matches and 4 is returned.
      for (size_t n = 1; n <= 3 && n <= i && !found; ++n)
        if (apostrophe_at(s, i - n) == n) found = n;
      if (!found) return 0;
      i -= found;
    } else {
      // Only s is lower-cased here, so the letters of key must already be lower-case ASCII to
      // match.
      if (lower_ascii(s[i - 1]) != key[k - 1]) return 0;
      --i;
    }
    --k;
  }
  return s.size() - i;
}

size_t match_at_start(std::string_view s, std::string_view key) {
  size_t i = 0;
  for (char c : key) {
    if (i >= s.size()) return 0;
    if (c == '\'') {
      const size_t n = apostrophe_at(s, i);
      if (!n) return 0;
      i += n;
    } else {
      if (lower_ascii(s[i]) != c) return 0;
      ++i;
    }
  }
  return i;
}

void typographic_alternatives(std::string_view form, std::vector<std::string>& out) {
  out.clear();
  if (form.empty()) return;
  if (add_family(form, quote_family(), out) || add_family(form, single_quote_family(), out) ||
      add_family(form, dash_family(), out) || add_family(form, ellipsis_family(), out))
    return;
  if (has_typographic_apostrophe(form)) {
    out.emplace_back();
    plain_apostrophes(form, out.back());
  } else if (form.find('\'') != std::string_view::npos && form.size() > 1) {
    // A treebank that writes the typographic apostrophe.
    std::string curly;
    for (char c : form) {
      if (c == '\'')
        curly += "\u2019";
      else
        curly.push_back(c);
    }
    out.push_back(std::move(curly));
  }
}

}  // namespace parlune::detail
