/*
 * Turns UTF-8 text into the stream of folded letters and single blanks that a language identifier
 * hashes into features, and counts the letters, visible characters, words and code-like words it
 * met. read_langid_text decodes the code points first, then splits them at white space and sends
 * each word either to the code-word count or through add_word. add_word calls back() on `chars`
 * and expects it never empty; read_langid_text ensures this by pushing a blank before any word.
 */
#include "langid/langid_text.h"

#include <vector>

#include "base/char_class.h"
#include "base/text_features.h"
#include "base/utf8.h"

namespace parlune::detail {
namespace {

bool is_apostrophe(char32_t c) { return c == U'\'' || c == 0x2019 || c == 0x02BC; }

bool is_code_sign(char32_t c) {
  switch (c) {
    case '{': case '}': case '[': case ']': case '<': case '>': case '=': case '|':
    case '\\': case '/': case '_': case '#': case '@': case '^': case '~': case '`':
    case '*': case '&': case '+':
      return true;
    default:
      return false;
  }
}

bool is_code_word(const char32_t* word, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (is_code_sign(word[i])) return true;
    // A "(" counts only after a letter, so "f(x)" is code and "(see" stays prose.
    if (word[i] == '(' && i > 0 && char_class(word[i - 1]) == CharClass::Letter) return true;
  }
  return false;
}

// Appends the letters of one word (no white space in it) to `out`.
void add_word(const char32_t* word, size_t size, LangIdText& out) {
  for (size_t k = 0; k < size; ++k) {
    const char32_t c = word[k];
    const CharClass kind = char_class(c);
    // A run of one sign ("?????", "-----") counts once.
    if (kind == CharClass::Letter || k == 0 || c != word[k - 1]) ++out.visible;
    // Apostrophes skip this branch even when classed as letters. The third branch keeps one only
    // between a non-blank and a following letter: "don't" keeps it, while "dogs'" ends in a blank.
    if (kind == CharClass::Letter && !is_apostrophe(c)) {
      out.chars.push_back(fold_letter(c));
      ++out.letters;
    } else if (kind == CharClass::Mark && out.chars.back() != U' ') {
      out.chars.push_back(c);
    } else if (is_apostrophe(c) && out.chars.back() != U' ' && k + 1 < size &&
               char_class(word[k + 1]) == CharClass::Letter && !is_apostrophe(word[k + 1])) {
      out.chars.push_back(U'\'');
    } else if (out.chars.back() != U' ') {
      out.chars.push_back(U' ');
    }
  }
  // Every word ends in exactly one blank, and the whole-word hash in for_each_feature closes at
  // that blank.
  if (out.chars.back() != U' ') out.chars.push_back(U' ');
}

}  // namespace

char32_t fold_letter(char32_t c) {
  if (c < 0x180) return lower_code_point(c);
  if (c == 0x1A0 || c == 0x1AF) return c + 1;                      // Ơ, Ư
  if (c >= 0x218 && c <= 0x21B) return c % 2 == 0 ? c + 1 : c;     // Ș, Ț
  if (c == 0x386) return 0x3AC;                                    // Greek capitals with tonos
  // Fixed offsets: 0x388 + 37 = 0x3AD and 0x38E + 63 = 0x3CD.
  if (c >= 0x388 && c <= 0x38A) return c + 37;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 63;
  if (c >= 0x490 && c <= 0x4BF) return c % 2 == 0 ? c + 1 : c;     // Ґ and other Cyrillic pairs
  if (c >= 0x531 && c <= 0x556) return c + 0x30;                   // Armenian
  // In these paired ranges the capital sits at the even point, so 0x1EA0 becomes 0x1EA1; 0x1E9E
  // goes to lower_code_point instead.
  if (c >= 0x1E00 && c <= 0x1EFF && c != 0x1E9E) return c % 2 == 0 ? c + 1 : c;  // Ạ..Ỹ
  return lower_code_point(c);
}

bool read_langid_text(std::string_view text, size_t max_chars, LangIdText& out) {
  out = LangIdText{};
  std::vector<char32_t> read;
  size_t i = 0;
  while (i < text.size() && read.size() < max_chars) {
    const size_t length = utf8_length(static_cast<unsigned char>(text[i]));
    // A sequence cut off by the end of the text fails the whole read; nothing is skipped.
    if (i + length > text.size() || find_invalid_utf8(text.substr(i, length))) return false;
    read.push_back(next_code_point(text, i));
  }
  out.chars.reserve(read.size() + 2);
  out.chars.push_back(U' ');
  size_t k = 0;
  while (k < read.size()) {
    if (char_class(read[k]) == CharClass::Space) {
      ++k;
      continue;
    }
    size_t end = k;
    while (end < read.size() && char_class(read[end]) != CharClass::Space) ++end;
    ++out.words;
    if (is_code_word(&read[k], end - k))
      ++out.code_words;
    else
      add_word(&read[k], end - k, out);
    k = end;
  }
  return true;
}

}  // namespace parlune::detail
