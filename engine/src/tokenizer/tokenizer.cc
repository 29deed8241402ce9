#include "tokenizer/tokenizer.h"

#include <algorithm>

#include "base/binary_io.h"
#include "base/char_class.h"
#include "base/text_features.h"
#include "base/utf8.h"
#include "parlune/nlp.h"

namespace parlune::detail {
namespace {

constexpr uint32_t kAllJoiningHyphens = 0xF;
constexpr size_t kMaxAffixSymbolBytes = 8;    // longest punctuation run matched as prefix/suffix
constexpr size_t kMaxWholeTokenBytes = 2048;  // longest URL, e-mail address or number kept whole

char32_t code_point_at(std::string_view s, size_t i, size_t& len) {
  size_t j = i;
  char32_t c = next_code_point(s, j);
  len = j - i;
  return c;
}

// The code point that ends at byte `end`; `len` receives its length.
char32_t code_point_before(std::string_view s, size_t end, size_t& len) {
  size_t start = end - 1;
  while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
  return code_point_at(s, start, len);
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_alnum(char c) { return is_ascii_letter(c) || is_ascii_digit(c); }
bool is_sentence_punct(char32_t c) { return c == '.' || c == '!' || c == '?'; }
// ASCII characters whose runs ("---", "***", "<<", "==--") make one token.
bool is_line_char(char32_t c) {
  return c == '-' || c == '*' || c == '=' || c == '_' || c == '~' || c == '#' || c == '<' ||
         c == '>' || c == '+' || c == '\\' || c == '|' || c == '^' || c == '/';
}

// Characters that make one token with their neighbours of the same family: "?!", "==--".
int run_family(char32_t c) {
  if (is_sentence_punct(c)) return 1;
  if (is_line_char(c)) return 2;
  if (c == '$') return 3;
  return 0;
}

// Length of the run of characters of `family` at the start (or, backwards, at the end) of s.
size_t run_at_start(std::string_view s, int family) {
  size_t n = 0;
  while (n < s.size() && run_family(static_cast<unsigned char>(s[n])) == family) ++n;
  return n;
}
size_t run_at_end(std::string_view s, int family) {
  size_t n = 0;
  while (n < s.size() && run_family(static_cast<unsigned char>(s[s.size() - 1 - n])) == family) ++n;
  return n;
}

void ascii_lower(std::string_view s, std::string& out) {
  out.assign(s.data(), s.size());
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

bool ends_with_ascii_ci(std::string_view s, std::string_view suffix) {
  if (suffix.size() > s.size()) return false;
  std::string_view tail = s.substr(s.size() - suffix.size());
  for (size_t i = 0; i < suffix.size(); ++i) {
    char a = tail[i], b = suffix[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

CharClass class_at(std::string_view s, size_t i) {
  size_t len;
  return char_class(code_point_at(s, i, len));
}

CharClass class_before(std::string_view s, size_t end) {
  size_t len;
  return char_class(code_point_before(s, end, len));
}

// Length of a run of marks (and zero-width-joined symbols) starting at byte i.
size_t marks_from(std::string_view s, size_t i) {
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
size_t grapheme_start_before(std::string_view s, size_t end) {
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

}  // namespace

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
    before = group;
    ++i;
  }
  return true;
}

namespace {

// Length of `s` without its final punctuation when an underscore joins two of its other
// characters ("§_25_odst._3" of "§_25_odst._3,"), else 0.
size_t underscore_joined_length(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && std::string_view(",;:.!?\"").find(s[n - 1]) != std::string_view::npos) --n;
  for (size_t i = 1; i + 1 < n; ++i)
    if (s[i] == '_' && s[i - 1] != '_' && s[i + 1] != '_') return n;
  return 0;
}

// "U.S.", "e.g.", "J.": letters each followed by a period.
bool is_acronym(std::string_view s) {
  if (s.size() < 2 || s.size() % 2) return false;
  for (size_t i = 0; i < s.size(); i += 2)
    if (!is_ascii_letter(s[i]) || s[i + 1] != '.') return false;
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
  size_t n = 1;
  while (n < s.size() && (is_ascii_alnum(s[n]) || s[n] == '.')) ++n;
  while (n > 1 && s[n - 1] == '.') --n;
  return is_dotted_name(s.substr(0, n)) ? n : 0;
}

bool is_closing_bracket(char c) {
  return c == '>' || c == ')' || c == ']' || c == '}' || c == '"' || c == '\'';
}

// "@user", "#topic".
bool is_handle(std::string_view s) {
  if (s.size() < 2 || (s[0] != '@' && s[0] != '#')) return false;
  for (size_t i = 1; i < s.size(); ++i)
    if (!is_ascii_alnum(s[i]) && s[i] != '_') return false;
  return true;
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

}  // namespace

TokenizerRules TokenizerRules::defaults() {
  TokenizerRules r;
  r.abbreviations = {
      "a.m.",   "p.m.", "e.g.", "i.e.", "etc.",  "vs.",   "mr.",  "mrs.",  "ms.",   "dr.",
      "prof.",  "st.",  "jr.",  "sr.",  "inc.",  "ltd.",  "co.",  "corp.", "dept.", "approx.",
      "jan.",   "feb.", "apr.", "jul.", "aug.",  "sept.", "oct.", "nov.",  "dec.",  "tues.",
      "thurs.", "u.s.", "u.k.", "u.n.", "ph.d.", "b.a.",  "m.a.", "d.c.",  "mt.",   "ft.",
      "gov.",   "sen.", "rep.", "gen.", "col.",  "capt.", "lt.",  "sgt.",  "rev.",  "fig.",
      "vol.",   "pp.",  "ca.",  "cf.",  "al.",   "ave.",  "blvd."};
  r.hyphen_prefixes = {"e",   "co", "pre", "post",  "non", "re",  "anti",    "semi", "multi",
                       "mid", "ex", "pro", "inter", "sub", "mis", "counter", "vice"};
  r.unit_suffixes = {"k",  "m",   "mm", "cm",  "km",  "kg", "g",  "gb",
                     "mb", "hrs", "hr", "min", "lbs", "ft", "am", "pm"};
  r.symbol_tokens = {":)", ":-)", ":(",  ":-(", ";)", ";-)", ":D", ":-D", ":P", ":-P",
                     ":p", ":'(", ":/",  ":-/", ":o", ":O",  "<3", "^_^", "^^", "XD",
                     "xD", "=)",  "...", "--",  "''", "``",  "(:", "):"};
  r.clitics = {"n't", "n’t", "'ll", "’ll", "'re", "’re", "'ve",
               "’ve", "'s",  "’s",  "'d",  "’d",  "'m",  "’m"};
  r.domains = {"com", "org", "net", "edu", "gov", "mil", "int", "info", "biz", "io", "co",
               "uk",  "us",  "de",  "fr",  "ca",  "au",  "nl",  "it",   "es",  "eu", "ru",
               "jp",  "cn",  "in",  "ch",  "se",  "no",  "dk",  "be",   "at",  "pl", "ie",
               "nz",  "tv",  "me",  "ly",  "ai",  "app", "dev", "cz",   "br",  "mx", "gr"};
  return r;
}

Tokenizer::Tokenizer(TokenizerRules rules) : rules_(std::move(rules)) {
  // Longer clitics first, so "n't" wins over "'t"-like shorter entries.
  auto longer_first = [](const std::string& a, const std::string& b) {
    return a.size() > b.size();
  };
  std::stable_sort(rules_.clitics.begin(), rules_.clitics.end(), longer_first);
  std::stable_sort(rules_.prefix_clitics.begin(), rules_.prefix_clitics.end(), longer_first);
  abbreviations_.insert(rules_.abbreviations.begin(), rules_.abbreviations.end());
  hyphen_prefixes_.insert(rules_.hyphen_prefixes.begin(), rules_.hyphen_prefixes.end());
  unit_suffixes_.insert(rules_.unit_suffixes.begin(), rules_.unit_suffixes.end());
  symbol_tokens_.insert(rules_.symbol_tokens.begin(), rules_.symbol_tokens.end());
  domains_.insert(rules_.domains.begin(), rules_.domains.end());
  special_cases_.insert(rules_.special_cases.begin(), rules_.special_cases.end());
  multiword_tokens_ =
      MultiwordTable(rules_.multiword_tokens, rules_.multiword_clitics, rules_.multiword_contexts);
  clitic_rules_ = CliticRules(rules_.clitic_rules, rules_.clitic_exceptions);
  token_rules_ = CliticRules(rules_.token_rules, rules_.token_rule_exceptions);
  for (const auto& s : rules_.symbol_tokens)
    longest_symbol_token_ = std::max(longest_symbol_token_, s.size());
  longest_symbol_token_whole_ = longest_symbol_token_;
  for (const auto& s : rules_.hyphen_prefixes)
    longest_hyphen_prefix_ = std::max(longest_hyphen_prefix_, s.size());
  for (const auto& [chunk, pieces] : rules_.special_cases) {
    longest_special_case_ = std::max(longest_special_case_, chunk.size());
    special_case_edges_.add(chunk);
  }
  longest_symbol_token_ = std::min(longest_symbol_token_, kMaxAffixSymbolBytes);
}

const std::vector<uint32_t>* Tokenizer::special_case(std::string_view s, Scratch& scratch) const {
  if (s.size() > longest_special_case_ || !special_case_edges_.may_hold_ascii(s)) return nullptr;
  ascii_lower(s, scratch.lower);
  auto it = special_cases_.find(scratch.lower);
  return it == special_cases_.end() ? nullptr : &it->second;
}

bool Tokenizer::is_url(std::string_view s, std::string_view lower) const {
  char last = s.back();
  if (!is_ascii_alnum(last) && last != '/') return false;
  for (std::string_view scheme : {"http://", "https://", "ftp://", "www.", "mailto:"})
    if (lower.size() > scheme.size() && lower.compare(0, scheme.size(), scheme) == 0) return true;
  // A bare host name with a known top-level domain, optionally followed by a path.
  size_t host_end = lower.find_first_of("/:");
  std::string_view host = lower.substr(0, host_end);
  size_t dot = host.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  for (char c : host)
    if (!is_ascii_alnum(c) && c != '-' && c != '.') return false;
  if (host.find("..") != std::string_view::npos) return false;
  if (!is_ascii_letter(host[0])) return false;
  return domains_.count(std::string(host.substr(dot + 1))) > 0;
}

bool Tokenizer::is_whole_token(std::string_view s, Scratch& scratch) const {
  if (s.size() < 2 || s.size() > kMaxWholeTokenBytes) return false;
  // Cheap tests first: most chunks are plain words.
  if (!is_ascii_alnum(s[0]) && s.size() <= longest_symbol_token_whole_ &&
      symbol_tokens_.count(std::string(s)))
    return true;
  if (is_acronym(s) || is_number(s) || is_handle(s) || is_dotted_name(s)) return true;
  if (s.find('.') == std::string_view::npos) return false;
  ascii_lower(s, scratch.lower);
  const std::string& lower = scratch.lower;
  if (s.back() == '.' && abbreviations_.count(lower)) return true;
  return is_email(s) || is_url(s, lower);
}

size_t Tokenizer::prefix_length(std::string_view s) const {
  size_t len;
  char32_t c = code_point_at(s, 0, len);
  CharClass k = char_class(c);
  if (is_alnum_class(k) || k == CharClass::Mark) return 0;
  if (c == '.' && dotted_name_length(s)) return 0;  // ".NET", left to the suffix rules
  if (int family = run_family(c)) {
    size_t n = run_at_start(s, family);
    if (n >= 2) return n;
  }
  for (size_t n = std::min(longest_symbol_token_, s.size()); n >= 2; --n)
    if (symbol_tokens_.count(std::string(s.substr(0, n)))) return n;
  return len + marks_from(s, len);
}

size_t Tokenizer::prefix_clitic_length(std::string_view s) const {
  for (const auto& clitic : rules_.prefix_clitics) {
    if (s.size() <= clitic.size()) continue;
    bool match = true;
    for (size_t i = 0; i < clitic.size() && match; ++i) {
      char c = s[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      match = c == clitic[i];
    }
    if (match && class_at(s, clitic.size()) == CharClass::Letter) return clitic.size();
  }
  return 0;
}

size_t Tokenizer::suffix_length(std::string_view s) const {
  size_t start = grapheme_start_before(s, s.size());
  size_t len;
  CharClass k = char_class(code_point_at(s, start, len));
  if (is_alnum_class(k)) {
    for (const auto& clitic : rules_.clitics) {
      if (s.size() <= clitic.size() || !ends_with_ascii_ci(s, clitic)) continue;
      if (class_before(s, s.size() - clitic.size()) == CharClass::Letter) return clitic.size();
    }
    return 0;
  }
  if (k == CharClass::Mark) return 0;  // marks with no base: leave them to the word
  // "<https://fsf.org/>": a closing bracket after a URL, e-mail address or number.
  if (is_closing_bracket(s.back()) && s.size() > 2) {
    Scratch scratch;
    if (is_whole_token(s.substr(0, s.size() - 1), scratch)) return 1;
  }
  if (int family = run_family(static_cast<unsigned char>(s.back()))) {
    size_t n = run_at_end(s, family);
    if (n >= 2) {
      // "Inc.." is the abbreviation "Inc." and a period.
      if (n < s.size() && s[s.size() - n] == '.') {
        Scratch scratch;
        if (is_whole_token(s.substr(0, s.size() - n + 1), scratch)) return n - 1;
      }
      return n;
    }
  }
  for (size_t n = std::min(longest_symbol_token_, s.size()); n >= 2; --n)
    if (symbol_tokens_.count(std::string(s.substr(s.size() - n)))) return n;
  return s.size() - start;
}

bool Tokenizer::joins_hyphen(CharClass before, CharClass after) const {
  const unsigned bit =
      (before == CharClass::Digit ? 2u : 0u) + (after == CharClass::Digit ? 1u : 0u);
  return (rules_.joining_hyphens >> bit) & 1;
}

size_t Tokenizer::split_infixes(std::string_view text, Span span, std::vector<Span>& out,
                                Scratch& scratch, bool use_special_cases) const {
  std::string_view s = text.substr(span.begin, span.end - span.begin);
  const size_t n = s.size();
  size_t i = 0;
  auto flush_piece = [&](size_t to) {
    if (to > 0) split_chunk(text, {span.begin, span.begin + to}, out, scratch, use_special_cases);
  };
  while (i < n) {
    size_t len;
    char32_t c = code_point_at(s, i, len);
    size_t sep = 0;
    const bool inner = i > 0 && i + len < n;
    if (c == '-') {
      size_t run = 1;
      while (i + run < n && s[i + run] == '-') ++run;
      if (run >= 2) {
        sep = run;
      } else if (inner && is_alnum_class(class_before(s, i)) &&
                 is_alnum_class(class_at(s, i + 1))) {
        sep = joins_hyphen(class_before(s, i), class_at(s, i + 1)) ? 0 : 1;
        if (sep && i <= longest_hyphen_prefix_) {
          ascii_lower(s.substr(0, i), scratch.lower);
          if (hyphen_prefixes_.count(scratch.lower)) sep = 0;
        }
      }
    } else if (c == 0x2013 || c == 0x2014 || c == 0x2026) {  // en dash, em dash, ellipsis
      sep = len;
    } else if (is_sentence_punct(c)) {
      size_t run = 1;
      while (i + run < n && is_sentence_punct(static_cast<unsigned char>(s[i + run]))) ++run;
      if (run >= 2) {
        sep = run;
      } else if (c != '.' && inner) {
        sep = 1;
      } else if (c == '.' && inner && s[i - 1] >= 'a' && s[i - 1] <= 'z' && s[i + 1] >= 'A' &&
                 s[i + 1] <= 'Z' && i >= 2) {
        sep = 1;  // "end.Start": a missing blank after a sentence
      }
    } else if (c == ',') {
      if (!(i > 0 && is_ascii_digit(s[i - 1]) && i + 1 < n && is_ascii_digit(s[i + 1]))) sep = 1;
    } else if (c == ';' || c == '"' || c == '(' || c == ')' || c == '[' || c == ']' || c == '{' ||
               c == '}' || c == 0x201C || c == 0x201D) {
      sep = len;
    } else if (c == ':' && inner && class_before(s, i) == CharClass::Letter &&
               is_alnum_class(class_at(s, i + 1))) {
      sep = 1;
    } else if (c == '/' && inner && i >= 2 && is_alnum_class(class_before(s, i)) &&
               is_alnum_class(class_at(s, i + 1))) {
      sep = 1;  // "and/or", "24/7"; short forms such as "w/o" and "b/c" stay whole
    } else if (c >= 0x80 && char_class(c) == CharClass::Symbol) {
      sep = len + marks_from(s, i + len);
    }
    if (sep == 0 && c < 0x80 && is_ascii_digit(static_cast<char>(c)) && i + 1 < n &&
        is_ascii_letter(s[i + 1])) {
      // "375mm" -> "375" "mm", but "10th" and "1990s" stay whole.
      size_t end = i + 1;
      while (end < n && is_ascii_letter(s[end])) ++end;
      bool digits_only = end == n;
      for (size_t k = 0; k <= i && digits_only; ++k) digits_only = is_ascii_digit(s[k]);
      if (digits_only) ascii_lower(s.substr(i + 1, end - i - 1), scratch.lower);
      if (digits_only && unit_suffixes_.count(scratch.lower)) {
        flush_piece(i + 1);
        return span.begin + i + 1;
      }
    }
    if (sep == 0) {
      i += len;
      continue;
    }
    if (i == 0 && sep == n) break;  // nothing to split
    // Split at the first separator; the rest is a chunk of its own (it may be an e-mail
    // address or a URL as a whole), left to the caller so that long chunks need no recursion.
    flush_piece(i);
    out.push_back({span.begin + i, span.begin + i + sep});
    return span.begin + i + sep;
  }
  out.push_back(span);
  return span.end;
}

void Tokenizer::split_chunk(std::string_view text, Span chunk, std::vector<Span>& out,
                            Scratch& scratch, bool use_special_cases) const {
  size_t b = chunk.begin, e = chunk.end;
  // The first '&' from b on, for character references; searched again only once passed.
  auto find_amp = [&text, &b, &e] {
    const size_t at = text.substr(b, e - b).find('&');
    return at == std::string_view::npos ? e : b + at;
  };
  size_t amp = rules_.character_references ? find_amp() : e;
  const size_t base = scratch.suffixes.size();
  while (b < e) {
    std::string_view v = text.substr(b, e - b);
    if (use_special_cases) {
      if (const auto* pieces = special_case(v, scratch)) {
        size_t pos = b;
        for (uint32_t len : *pieces) {
          out.push_back({pos, pos + len});
          pos += len;
        }
        break;
      }
    }
    if (is_whole_token(v, scratch)) {
      out.push_back({b, e});
      break;
    }
    if (rules_.character_references) {
      if (amp < b) amp = find_amp();
      if (amp < e) {
        if (size_t n = character_references_length(text.substr(amp, e - amp))) {
          if (amp > b) split_chunk(text, {b, amp}, out, scratch, use_special_cases);
          out.push_back({amp, amp + n});
          b = amp + n;
          continue;
        }
      }
    }
    if (rules_.joining_underscores) {
      if (size_t n = underscore_joined_length(v)) {
        out.push_back({b, b + n});
        for (size_t p = b + n; p < e; ++p) out.push_back({p, p + 1});
        break;
      }
    }
    if (size_t n = prefix_length(v)) {
      out.push_back({b, b + n});
      b += n;
      continue;
    }
    if (size_t n = prefix_clitic_length(v)) {
      out.push_back({b, b + n});
      b += n;
      continue;
    }
    if (size_t n = suffix_length(v)) {
      scratch.suffixes.push_back({e - n, e});
      e -= n;
      continue;
    }
    b = split_infixes(text, {b, e}, out, scratch, use_special_cases);
  }
  while (scratch.suffixes.size() > base) {
    out.push_back(scratch.suffixes.back());
    scratch.suffixes.pop_back();
  }
}

void Tokenizer::tokenize(std::string_view text, Doc& doc) const {
  Scratch scratch;
  std::vector<Span> spans;
  const size_t n = text.size();
  doc.tokens.reserve(doc.tokens.size() + n / 4 + 1);
  doc.is_space.reserve(doc.is_space.size() + n / 4 + 1);
  size_t i = 0;
  bool after_token = false;
  auto push = [&doc](std::string_view t, bool space) {
    Token token;
    token.text.assign(t.data(), t.size());
    doc.tokens.push_back(std::move(token));
    doc.is_space.push_back(space ? 1 : 0);
  };
  while (i < n) {
    // A run of white space.
    size_t j = i;
    while (j < n) {
      unsigned char b = static_cast<unsigned char>(text[j]);
      if (b < 0x80) {
        if (char_class(b) != CharClass::Space) break;
        ++j;
      } else {
        size_t len;
        if (char_class(code_point_at(text, j, len)) != CharClass::Space) break;
        j += len;
      }
    }
    if (j > i) {
      size_t ws = i;
      if (after_token && text[i] == ' ') {
        doc.tokens.back().space_after = true;
        ++ws;
      }
      if (ws < j) push(text.substr(ws, j - ws), true);
      after_token = false;
      i = j;
      continue;
    }
    // A chunk without white space.
    while (j < n) {
      unsigned char b = static_cast<unsigned char>(text[j]);
      size_t len = 1;
      char32_t c = b < 0x80 ? b : code_point_at(text, j, len);
      if (char_class(c) == CharClass::Space) break;
      j += len;
    }
    spans.clear();
    split_chunk(text, {i, j}, spans, scratch, true);
    push_chunk(text, spans, doc, scratch);
    after_token = true;
    i = j;
  }
}

bool Tokenizer::push_rule_split(std::string_view piece, Doc& doc, Scratch& scratch) const {
  if (clitic_rules_.empty() && token_rules_.empty()) return false;
  // Letters, and hyphens between them ("situa-se").
  bool after_letter = false;
  for (size_t i = 0; i < piece.size();) {
    const char32_t c = next_code_point(piece, i);
    if (char_class(c) == CharClass::Letter)
      after_letter = true;
    else if (c == '-' && after_letter && i < piece.size())
      after_letter = false;
    else
      return false;
  }
  if (!after_letter) return false;
  lower_utf8(piece, scratch.lower);
  if (clitic_rules_.split(scratch.lower, scratch.words)) {
    push_multiword(piece, scratch.lower, scratch.words, doc);
    return true;
  }
  if (!token_rules_.split(scratch.lower, scratch.words)) return false;
  // Tokens cut from the text, where lower-casing kept every length.
  size_t length = 0;
  for (const auto& w : scratch.words) length += w.size();
  if (length != piece.size()) return false;
  size_t from = 0;
  for (const auto& w : scratch.words) {
    if ((static_cast<unsigned char>(piece[from]) & 0xC0) == 0x80) return false;
    from += w.size();
  }
  from = 0;
  for (const auto& w : scratch.words) {
    Token token;
    token.text.assign(piece.substr(from, w.size()));
    doc.tokens.push_back(std::move(token));
    doc.is_space.push_back(0);
    from += w.size();
  }
  return true;
}

void Tokenizer::push_chunk(std::string_view text, const std::vector<Span>& spans, Doc& doc,
                           Scratch& scratch) const {
  // The word before a multiword token, which may decide whether it is one.
  auto previous_word = [&doc]() -> std::string_view {
    const size_t n = doc.tokens.size();
    return n == 0 || doc.is_space[n - 1] ? std::string_view() : doc.tokens[n - 1].text;
  };
  for (size_t k = 0; k < spans.size();) {
    // The longest run of spans from k that is a multiword token, if any.
    size_t n =
        multiword_tokens_.empty() ? 0 : std::min(spans.size() - k, multiword_tokens_.most_pieces());
    for (; n > 0; --n) {
      const size_t begin = spans[k].begin, end = spans[k + n - 1].end;
      if (end - begin <= multiword_tokens_.longest() &&
          multiword_tokens_.push_words(text.substr(begin, end - begin), previous_word(), doc,
                                       scratch.lower))
        break;
    }
    if (n > 0) {
      k += n;
      continue;
    }
    // A word and a clitic glued to it ("Obama" "'s").
    size_t len = 0;
    const bool pair = k + 1 < spans.size() &&
                      multiword_tokens_.is_clitic(
                          text.substr(spans[k + 1].begin, spans[k + 1].end - spans[k + 1].begin),
                          scratch.lower) &&
                      char_class(code_point_before(text, spans[k].end, len)) == CharClass::Letter;
    if (!pair &&
        push_rule_split(text.substr(spans[k].begin, spans[k].end - spans[k].begin), doc, scratch)) {
      ++k;
      continue;
    }
    for (size_t p = k; p < k + (pair ? 2 : 1); ++p) {
      Token token;
      token.text.assign(text.substr(spans[p].begin, spans[p].end - spans[p].begin));
      doc.tokens.push_back(std::move(token));
      doc.is_space.push_back(0);
    }
    if (pair) {
      Token& first = doc.tokens[doc.tokens.size() - 2];
      first.mwt_text.assign(text.substr(spans[k].begin, spans[k + 1].end - spans[k].begin));
      first.mwt_words = 2;
    }
    k += pair ? 2 : 1;
  }
}

const std::vector<std::string>& Tokenizer::labels() const {
  static const std::vector<std::string> kNone;
  return kNone;
}

std::vector<std::string> Tokenizer::split(std::string_view text) const {
  Doc doc;
  tokenize(text, doc);
  std::vector<std::string> out;
  out.reserve(doc.tokens.size());
  for (auto& t : doc.tokens) out.push_back(std::move(t.text));
  return out;
}

void Tokenizer::chunk_spans(std::string_view text, std::vector<Span>& out,
                            bool use_special_cases) const {
  Scratch scratch;
  split_chunk(text, {0, text.size()}, out, scratch, use_special_cases);
}

// ---- Model file ----

void Tokenizer::write(BinaryWriter& out) const {
  out.strings(rules_.abbreviations);
  out.strings(rules_.hyphen_prefixes);
  out.strings(rules_.unit_suffixes);
  out.strings(rules_.symbol_tokens);
  out.strings(rules_.clitics);
  out.strings(rules_.prefix_clitics);
  out.strings(rules_.domains);
  out.u64(rules_.special_cases.size());
  for (const auto& [chunk, pieces] : rules_.special_cases) {
    out.str(chunk);
    out.u32s(pieces);
  }
  out.u64(rules_.multiword_tokens.size());
  for (const auto& [written, words] : rules_.multiword_tokens) {
    out.str(written);
    out.strings(words);
  }
  out.strings(rules_.multiword_clitics);
  out.u32(rules_.joining_hyphens);
  write_multiword_contexts(out, rules_.multiword_contexts);
  write_clitic_rules(out, rules_.clitic_rules, rules_.clitic_exceptions);
  write_clitic_rules(out, rules_.token_rules, rules_.token_rule_exceptions);
  out.u8(rules_.joining_underscores ? 1 : 0);
  out.u8(rules_.character_references ? 1 : 0);
}

std::unique_ptr<Tokenizer> Tokenizer::read(BinaryReader& in) {
  TokenizerRules r;
  auto checked_strings = [&in](const char* what) {
    std::vector<std::string> v = in.strings();
    for (const auto& s : v)
      if (s.empty() || find_invalid_utf8(s)) in.fail(std::string("a bad entry in its ") + what);
    return v;
  };
  r.abbreviations = checked_strings("abbreviations");
  r.hyphen_prefixes = checked_strings("hyphen prefixes");
  r.unit_suffixes = checked_strings("unit suffixes");
  r.symbol_tokens = checked_strings("punctuation tokens");
  r.clitics = checked_strings("clitics");
  r.prefix_clitics = checked_strings("prefix clitics");
  r.domains = checked_strings("domains");
  size_t count = in.count(16);
  for (size_t k = 0; k < count; ++k) {
    std::string chunk = in.str();
    std::vector<uint32_t> pieces = in.u32s();
    if (chunk.empty() || find_invalid_utf8(chunk)) in.fail("a bad special case");
    size_t pos = 0;
    for (uint32_t len : pieces) {
      // Every piece non-empty, on a character boundary, and together the whole chunk.
      if (len == 0 || len > chunk.size() - pos) in.fail("a special case does not add up");
      pos += len;
      if (pos < chunk.size() && (static_cast<unsigned char>(chunk[pos]) & 0xC0) == 0x80)
        in.fail("a special case splits a character");
    }
    if (pos != chunk.size()) in.fail("a special case does not add up");
    r.special_cases.emplace(std::move(chunk), std::move(pieces));
  }
  const size_t entries = in.count(16);
  for (size_t k = 0; k < entries; ++k) {
    std::string written = in.str();
    if (written.empty() || written.size() > kMaxMultiwordBytes || find_invalid_utf8(written))
      in.fail("a bad multiword token");
    std::vector<std::string> words = checked_strings("multiword tokens");
    if (words.size() < 2 || words.size() > kMaxMultiwordWords)
      in.fail("a multiword token with " + std::to_string(words.size()) + " words");
    for (const auto& w : words)
      if (w.size() > kMaxMultiwordBytes) in.fail("a bad entry in its multiword tokens");
    if (!r.multiword_tokens.emplace(std::move(written), std::move(words)).second)
      in.fail("a multiword token listed twice");
  }
  r.multiword_clitics = checked_strings("multiword clitics");
  for (const auto& c : r.multiword_clitics)
    if (c.size() > kMaxMultiwordBytes) in.fail("a bad entry in its multiword clitics");
  r.joining_hyphens = in.u32();
  if (r.joining_hyphens & ~kAllJoiningHyphens) in.fail("unknown joining hyphens");
  r.multiword_contexts = read_multiword_contexts(in);
  read_clitic_rules(in, r.clitic_rules, r.clitic_exceptions);
  read_clitic_rules(in, r.token_rules, r.token_rule_exceptions);
  const uint8_t underscores = in.u8();
  if (underscores > 1) in.fail("unknown joining underscores");
  r.joining_underscores = underscores == 1;
  const uint8_t references = in.u8();
  if (references > 1) in.fail("unknown character references");
  r.character_references = references == 1;
  return std::make_unique<Tokenizer>(std::move(r));
}

}  // namespace parlune::detail
