/*
 * Splits text into tokens. tokenize() walks the text and turns each run of white space into a
 * space token, except that one leading blank after a token becomes that token's space_after. Each
 * chunk without white space goes to split_chunk(), which peels special cases, whole tokens,
 * character references, prefixes, prefix clitics and suffixes off its ends and hands the middle to
 * split_infixes(), which cuts at the first separator and says where to go on. push_chunk() turns
 * the spans into tokens, building multiword tokens, word-and-clitic pairs and rule splits. Finally
 * the trained multiword choice and syllable joining rewrite the tokens just added.
 */
#include "tokenizer/tokenizer.h"

#include <algorithm>

#include "base/binary_io.h"
#include "base/char_class.h"
#include "base/text_features.h"
#include "base/typographic.h"
#include "base/utf8.h"
#include "parlune/nlp.h"
#include "tokenizer/char_patterns.h"
#include "tokenizer/common_abbreviations.h"

namespace parlune::detail {
namespace {

// Caps longest_symbol_token_ for the prefix and suffix scans; whole-token lookup keeps the
// uncapped length.
constexpr size_t kMaxAffixSymbolBytes = 8;    // longest punctuation run matched as prefix/suffix
// Chunks longer than this are never kept whole, so is_whole_token() bounds its work.
constexpr size_t kMaxWholeTokenBytes = 2048;  // longest URL, e-mail address or number kept whole

}  // namespace

// English rules; every other field of TokenizerRules keeps its default.
TokenizerRules TokenizerRules::defaults() {
  TokenizerRules r;
  r.abbreviations = common_abbreviations("en");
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
  // A stable sort keeps the given order among entries of equal length; the matchers return the
  // first entry that fits.
  std::stable_sort(rules_.clitics.begin(), rules_.clitics.end(), longer_first);
  std::stable_sort(rules_.prefix_clitics.begin(), rules_.prefix_clitics.end(), longer_first);
  std::stable_sort(rules_.assimilating_prefixes.begin(), rules_.assimilating_prefixes.end(),
                   longer_first);
  abbreviations_.insert(rules_.abbreviations.begin(), rules_.abbreviations.end());
  hyphen_prefixes_.insert(rules_.hyphen_prefixes.begin(), rules_.hyphen_prefixes.end());
  hyphen_suffixes_.insert(rules_.hyphen_suffixes.begin(), rules_.hyphen_suffixes.end());
  // Bounds the suffix lookup in split_infixes(): a longer tail after a hyphen cannot be in the
  // set.
  for (const auto& s : rules_.hyphen_suffixes)
    longest_hyphen_suffix_ = std::max(longest_hyphen_suffix_, s.size());
  unit_suffixes_.insert(rules_.unit_suffixes.begin(), rules_.unit_suffixes.end());
  symbol_tokens_.insert(rules_.symbol_tokens.begin(), rules_.symbol_tokens.end());
  domains_.insert(rules_.domains.begin(), rules_.domains.end());
  special_cases_.insert(rules_.special_cases.begin(), rules_.special_cases.end());
  multiword_tokens_ = MultiwordTable(rules_.multiword_tokens, rules_.multiword_clitics);
  clitic_rules_ = CliticRules(rules_.clitic_rules, rules_.clitic_exceptions);
  clitic_chains_ = CliticChains(rules_.clitic_chains);
  token_rules_ = CliticRules(rules_.token_rules, rules_.token_rule_exceptions);
  for (const auto& s : rules_.symbol_tokens)
    longest_symbol_token_ = std::max(longest_symbol_token_, s.size());
  // Taken before the cap at the end of the constructor, so is_whole_token() still finds symbol
  // tokens longer than kMaxAffixSymbolBytes.
  longest_symbol_token_whole_ = longest_symbol_token_;
  for (const auto& s : rules_.hyphen_prefixes)
    longest_hyphen_prefix_ = std::max(longest_hyphen_prefix_, s.size());
  for (const auto& [chunk, pieces] : rules_.special_cases) {
    longest_special_case_ = std::max(longest_special_case_, chunk.size());
    // The filter that written_special_case() asks before lower-casing and looking up a chunk.
    special_case_edges_.add(chunk);
  }
  longest_symbol_token_ = std::min(longest_symbol_token_, kMaxAffixSymbolBytes);
}

// Returns piece lengths in bytes of `s`, or null. A chunk with typographic apostrophes is looked
// up with plain ones, and the lengths are mapped back through scratch.offsets, where offsets[p] is
// the position in `s` of plain byte p.
const std::vector<uint32_t>* Tokenizer::special_case(std::string_view s, Scratch& scratch) const {
  if (const auto* pieces = written_special_case(s, scratch)) return pieces;
  if (!has_typographic_apostrophe(s)) return nullptr;
  // Looked up with plain apostrophes; the pieces cut the chunk as written.
  plain_apostrophes(s, scratch.plain, &scratch.offsets);
  const std::vector<uint32_t>* pieces = written_special_case(scratch.plain, scratch);
  if (!pieces) return nullptr;
  std::vector<uint32_t> cut;
  size_t at = 0;
  for (uint32_t len : *pieces) {
    // Each plain piece from at to at + len covers the written bytes between offsets[at] and
    // offsets[at + len], so a three-byte apostrophe lengthens its piece by two.
    cut.push_back(static_cast<uint32_t>(scratch.offsets[at + len] - scratch.offsets[at]));
    at += len;
  }
  // The pieces live in scratch, valid until the next call with the same scratch.
  scratch.pieces = std::move(cut);
  return &scratch.pieces;
}

const std::vector<uint32_t>* Tokenizer::written_special_case(std::string_view s,
                                                             Scratch& scratch) const {
  // The length bound and the edge filter are cheaper than lower-casing; the lookup ignores ASCII
  // case.
  if (s.size() > longest_special_case_ || !special_case_edges_.may_hold_ascii(s)) return nullptr;
  ascii_lower(s, scratch.lower);
  auto it = special_cases_.find(scratch.lower);
  return it == special_cases_.end() ? nullptr : &it->second;
}

bool Tokenizer::is_url(std::string_view s, std::string_view lower) const {
  char last = s.back();
  // A URL must end in a letter, digit or '/', so trailing punctuation is peeled off before the
  // chunk matches.
  if (!is_ascii_alnum(last) && last != '/') return false;
  for (std::string_view scheme : {"http://", "https://", "ftp://", "www.", "mailto:"})
    if (lower.size() > scheme.size() && lower.compare(0, scheme.size(), scheme) == 0) return true;
  // A bare host name with a known top-level domain, optionally followed by a path.
  size_t host_end = lower.find_first_of("/:");
  // Without '/' or ':', find_first_of gives npos and the host is the whole chunk. Example:
  // "example.org/x" has host "example.org" and domain "org".
  std::string_view host = lower.substr(0, host_end);
  size_t dot = host.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  for (char c : host)
    if (!is_ascii_alnum(c) && c != '-' && c != '.') return false;
  if (host.find("..") != std::string_view::npos) return false;
  if (!is_ascii_letter(host[0])) return false;
  // The text after the last dot must be a known domain.
  return domains_.count(std::string(host.substr(dot + 1))) > 0;
}

bool Tokenizer::is_whole_token(std::string_view s, Scratch& scratch) const {
  if (s.size() < 2 || s.size() > kMaxWholeTokenBytes) return false;
  // Cheap tests first: most chunks are plain words.
  if (!is_ascii_alnum(s[0]) && s.size() <= longest_symbol_token_whole_ &&
      symbol_tokens_.count(std::string(s)))
    return true;
  if (is_acronym(s) || is_number(s) || is_handle(s) || is_dotted_name(s) || is_hyphen_date(s) ||
      short_year_length(s) == s.size())
    return true;
  // The checks left all need a dot.
  if (s.find('.') == std::string_view::npos) return false;
  ascii_lower(s, scratch.lower);
  const std::string& lower = scratch.lower;
  // Abbreviations match with their final period, in ASCII lower case: "Inc." is looked up as
  // "inc.".
  if (s.back() == '.' && abbreviations_.count(lower)) return true;
  return is_email(s) || is_url(s, lower);
}

// Returns the number of bytes to peel off the front, or 0 when the chunk starts with a letter,
// digit or mark or is one of the forms left whole.
size_t Tokenizer::prefix_length(std::string_view s) const {
  size_t len;
  char32_t c = code_point_at(s, 0, len);
  CharClass k = char_class(c);
  if (is_alnum_class(k) || k == CharClass::Mark) return 0;
  if (c == '.' && dotted_name_length(s)) return 0;  // ".NET", left to the suffix rules
  if (short_year_length(s)) return 0;                // "'73,", left to the suffix rules
  if (c == '-' && rules_.initial_hyphens && s.size() > 1 && class_at(s, 1) == CharClass::Letter)
    return 0;
  if (int family = run_family(c)) {
    size_t n = run_at_start(s, family);
    // A run of the same punctuation family is peeled one at a time when the family splits, else
    // whole.
    if (n >= 2) return splits_run(family) ? 1 : n;
  }
  for (size_t n = std::min(longest_symbol_token_, s.size()); n >= 2; --n)
    if (symbol_tokens_.count(std::string(s.substr(0, n)))) return n;
  // Otherwise one code point with the combining marks after it.
  return len + marks_from(s, len);
}

// Returns the length of a clitic at the front, hyphen included, or 0.
size_t Tokenizer::prefix_clitic_length(std::string_view s) const {
  for (const auto& clitic : rules_.prefix_clitics) {
    if (s.size() <= clitic.size()) continue;
    // A clitic must be followed by a word; with a hyphen also a number.
    const size_t n = match_at_start(s, clitic);
    if (!n || n >= s.size()) continue;
    // A word follows; after a hyphen also a number (Maltese "l-1880").
    const CharClass next = class_at(s, n);
    if (next == CharClass::Letter || (clitic.back() == '-' && next == CharClass::Digit)) return n;
  }
  for (const auto& stem : rules_.assimilating_prefixes) {
    // An assimilating prefix is a stem, a letter, a hyphen and the same letter again in either
    // case. Example: with stem "a", "al-lura" gives 3, so "al-" is cut off and "lura" stays.
    size_t n = match_at_start(s, stem), len = 0, next_len = 0;
    if (!n || n >= s.size()) continue;
    const char32_t letter = code_point_at(s, n, len);
    n += len;
    // n + 1 < s.size() ensures a code point after the hyphen to compare.
    if (char_class(letter) != CharClass::Letter || n + 1 >= s.size() || s[n] != '-') continue;
    if (lower_code_point(code_point_at(s, n + 1, next_len)) == lower_code_point(letter))
      return n + 1;
  }
  return 0;
}

// Returns the number of bytes to peel off the end, or 0; the caller keeps peeling until it gets 0.
size_t Tokenizer::suffix_length(std::string_view s) const {
  size_t start = grapheme_start_before(s, s.size());
  size_t len;
  CharClass k = char_class(code_point_at(s, start, len));
  // A chunk ending in a letter or digit loses only a clitic, and only one that follows a letter:
  // "Obama's" loses "'s".
  if (is_alnum_class(k)) {
    for (const auto& clitic : rules_.clitics) {
      const size_t n = match_at_end(s, clitic);
      if (n && n < s.size() && class_before(s, s.size() - n) == CharClass::Letter) return n;
    }
    return 0;
  }
  if (k == CharClass::Mark) return 0;  // marks with no base: leave them to the word
  // A prefix clitic standing alone ("il-" before a blank) keeps its hyphen, as does any word
  // where the treebank keeps a final hyphen ("Nord- och Sydamerika").
  if (s.back() == '-' && s.size() >= 2 && s[s.size() - 2] != '-') {
    if (rules_.final_hyphens && is_alnum_class(class_before(s, s.size() - 1))) return 0;
    for (const auto& clitic : rules_.prefix_clitics)
      if (match_at_start(s, clitic) == s.size()) return 0;
  }
  // With final_apostrophes, an apostrophe right after a letter stays with the word.
  if (rules_.final_apostrophes && start > 0 && apostrophe_at(s, start) == s.size() - start &&
      class_before(s, start) == CharClass::Letter)
    return 0;
  // "<https://fsf.org/>": a closing bracket after a URL, e-mail address or number.
  if (is_closing_bracket(s.back()) && s.size() > 2) {
    Scratch scratch;
    if (is_whole_token(s.substr(0, s.size() - 1), scratch)) return 1;
  }
  if (int family = run_family(static_cast<unsigned char>(s.back()))) {
    size_t n = run_at_end(s, family);
    if (n >= 2 && splits_run(family)) return 1;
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
  // By default one grapheme, its marks included.
  return s.size() - start;
}

// Picks one bit of the four-bit mask joining_hyphens: 2 when a digit is before, 1 when a digit is
// after. Example: "covid-19" reads bit 1 and "3-4" bit 3.
bool Tokenizer::joins_hyphen(CharClass before, CharClass after) const {
  const unsigned bit =
      (before == CharClass::Digit ? 2u : 0u) + (after == CharClass::Digit ? 1u : 0u);
  return (rules_.joining_hyphens >> bit) & 1;
}

// Scans for the first separator, pushes the part before it through split_chunk() and the separator
// itself, and returns where the caller goes on; the rest is left to the caller.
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
      // Two or more hyphens are one separator.
      size_t run = 1;
      while (i + run < n && s[i + run] == '-') ++run;
      if (run >= 2) {
        sep = run;
      } else if (inner && is_alnum_class(class_before(s, i)) &&
                 is_alnum_class(class_at(s, i + 1))) {
        // A single hyphen between letters or digits splits unless the mask joins it or a listed
        // prefix or suffix keeps it. Example: "co-op" stays whole because "co" is a hyphen prefix.
        sep = joins_hyphen(class_before(s, i), class_at(s, i + 1)) ? 0 : 1;
        if (sep && i <= longest_hyphen_prefix_) {
          ascii_lower(s.substr(0, i), scratch.lower);
          if (hyphen_prefixes_.count(scratch.lower)) sep = 0;
        }
        if (sep && n - i - 1 <= longest_hyphen_suffix_) {
          lower_utf8(s.substr(i + 1), scratch.lower);
          if (hyphen_suffixes_.count(scratch.lower)) sep = 0;
        }
      }
    } else if (c == 0x2013 || c == 0x2014 || c == 0x2015 || c == 0x2026) {  // dashes, ellipsis
      sep = len;
      // With joining_digit_dashes, "1990–1995" keeps its en dash between ASCII digits.
      if (c == 0x2013 && rules_.joining_digit_dashes && i > 0 && i + len < n &&
          is_ascii_digit(s[i - 1]) && is_ascii_digit(s[i + len]))
        sep = 0;
    } else if (is_sentence_punct(c)) {
      size_t run = 1;
      while (i + run < n && is_sentence_punct(static_cast<unsigned char>(s[i + run]))) ++run;
      if (run >= 2) {
        // A run such as "?!" splits after its first mark when split_punctuation_runs is set, else
        // as a whole.
        sep = rules_.split_punctuation_runs ? 1 : run;
      } else if (c != '.' && inner) {
        sep = 1;
      } else if (c == '.' && inner && s[i - 1] >= 'a' && s[i - 1] <= 'z' && s[i + 1] >= 'A' &&
                 s[i + 1] <= 'Z' && i >= 2) {
        sep = 1;  // "end.Start": a missing blank after a sentence
      }
    } else if (c == ',') {
      // A comma between ASCII digits stays: "1,000".
      if (!(i > 0 && is_ascii_digit(s[i - 1]) && i + 1 < n && is_ascii_digit(s[i + 1]))) sep = 1;
    } else if (c == ';' || c == '"' || c == '(' || c == ')' || c == '[' || c == ']' || c == '{' ||
               c == '}' || c == 0x201C || c == 0x201D || c == 0x201E || c == 0x00AB ||
               c == 0x00BB) {
      sep = len;
    } else if (c == ':' && inner && class_before(s, i) == CharClass::Letter &&
               is_alnum_class(class_at(s, i + 1))) {
      sep = 1;
    } else if (c == '/' && inner && i >= 2 && is_alnum_class(class_before(s, i)) &&
               is_alnum_class(class_at(s, i + 1))) {
      sep = 1;  // "and/or", "24/7"; short forms such as "w/o" and "b/c" stay whole
    } else if (c >= 0x80 && char_class(c) == CharClass::Symbol) {
      // A symbol outside ASCII is cut with any marks after it.
      sep = len + marks_from(s, i + len);
    }
    if (sep == 0 && c < 0x80 && is_ascii_digit(static_cast<char>(c)) && i + 1 < n &&
        is_ascii_letter(s[i + 1])) {
      // "375mm" -> "375" "mm", but "10th" and "1990s" stay whole.
      size_t end = i + 1;
      while (end < n && is_ascii_letter(s[end])) ++end;
      // The unit rule applies only when the chunk is digits then letters to its very end.
      bool digits_only = end == n;
      for (size_t k = 0; k <= i && digits_only; ++k) digits_only = is_ascii_digit(s[k]);
      if (digits_only) ascii_lower(s.substr(i + 1, end - i - 1), scratch.lower);
      if (digits_only && unit_suffixes_.count(scratch.lower)) {
        flush_piece(i + 1);
        // The digits are pushed; the unit letters become the rest for the caller.
        return span.begin + i + 1;
      }
    }
    if (sep == 0) {
      i += len;
      continue;
    }
    // The whole piece is one separator, such as "(" alone: it falls through and is pushed as one
    // span.
    if (i == 0 && sep == n) break;  // nothing to split
    // Split at the first separator; the rest is a chunk of its own (it may be an e-mail
    // address or a URL as a whole), left to the caller so that long chunks need no recursion.
    flush_piece(i);
    out.push_back({span.begin + i, span.begin + i + sep});
    return span.begin + i + sep;
  }
  // No separator: the piece is one token.
  out.push_back(span);
  return span.end;
}

// Peels from both ends until nothing is left. Suffixes go onto scratch.suffixes from `base` on and
// are emitted in reverse at the end, so they come out in text order; `base` lets nested calls
// share the same scratch. Example "(word).": "(" is peeled first, then "." and ")" are stacked,
// and ")" then "." follow "word".
void Tokenizer::split_chunk(std::string_view text, Span chunk, std::vector<Span>& out,
                            Scratch& scratch, bool use_special_cases) const {
  size_t b = chunk.begin, e = chunk.end;
  // The first '&' from b on, for character references; searched again only once passed.
  auto find_amp = [&text, &b, &e] {
    const size_t at = text.substr(b, e - b).find('&');
    return at == std::string_view::npos ? e : b + at;
  };
  // The position of the next '&', kept across the loop and searched again only once b has passed
  // it.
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
        // The special case consumes all that is left between b and e; stacked suffixes still
        // follow.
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
          // Text before the reference is split as a chunk of its own.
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
    // split_infixes() pushes what it cut and returns the new start.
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
  // Index of the first token of this text; the last two steps rewrite only tokens from here on.
  const size_t first = doc.tokens.size();
  // Reserves about one token per four bytes of text.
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
      // ASCII bytes are tested without decoding.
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
      // One ' ' right after a token becomes its space_after; any other white space becomes a space
      // token. Example: "a  b" gives "a" with space_after, a space token " " and "b"; "a b" gives
      // no space token, and a tab after a token is always a space token.
      if (after_token && text[i] == ' ') {
        doc.tokens.back().space_after = true;
        ++ws;
      }
      if (ws < j) push(text.substr(ws, j - ws), true);
      // White space at the start or after white space never sets space_after.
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
  // The multiword choice runs first; syllable joining skips multiword tokens.
  rules_.multiword_choice.apply(doc, first);
  rules_.syllable_words.join(doc, first);
}

// Only for a piece of letters with single hyphens between them, ending in a letter: "situa-se"
// qualifies, "-se" and "a--b" do not.
bool Tokenizer::push_rule_split(std::string_view piece, Doc& doc, Scratch& scratch) const {
  if (clitic_rules_.empty() && token_rules_.empty() && clitic_chains_.empty()) return false;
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
  // Clitic rules and chains give one multiword token with its words; token rules give separate
  // tokens cut from the text.
  if (clitic_rules_.split(scratch.lower, scratch.words) ||
      clitic_chains_.split(scratch.lower, scratch.words)) {
    push_multiword(piece, scratch.lower, scratch.words, doc);
    return true;
  }
  if (!token_rules_.split(scratch.lower, scratch.words)) return false;
  // Tokens cut from the text, where lower-casing kept every length.
  size_t length = 0;
  for (const auto& w : scratch.words) length += w.size();
  // The lower-cased words must add up to the length of the piece, so the cuts line up with the
  // written text.
  if (length != piece.size()) return false;
  size_t from = 0;
  for (const auto& w : scratch.words) {
    // No cut may fall inside a UTF-8 sequence, whose continuation bytes are 10xxxxxx.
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
  for (size_t k = 0; k < spans.size();) {
    // The longest run of spans from k that is a multiword token, if any.
    size_t n =
        multiword_tokens_.empty() ? 0 : std::min(spans.size() - k, multiword_tokens_.most_pieces());
    for (; n > 0; --n) {
      const size_t begin = spans[k].begin, end = spans[k + n - 1].end;
      if (end - begin <= multiword_tokens_.longest() &&
          multiword_tokens_.push_words(text.substr(begin, end - begin), doc, scratch.lower))
        break;
    }
    if (n > 0) {
      k += n;
      continue;
    }
    // A word and a clitic glued to it ("Obama" "'s").
    size_t len = 0;
    // The next span is a clitic and this one ends in a letter: both become tokens, the first
    // heading a multiword token of two words.
    const bool pair = k + 1 < spans.size() &&
                      multiword_tokens_.is_clitic(
                          text.substr(spans[k + 1].begin, spans[k + 1].end - spans[k + 1].begin),
                          scratch.lower) &&
                      char_class(code_point_before(text, spans[k].end, len)) == CharClass::Letter;
    // A pair is never cut by the rules.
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
      // Example: "Obama" and "'s" become two tokens, the first with mwt_text "Obama's" and
      // mwt_words 2.
      first.mwt_text.assign(text.substr(spans[k].begin, spans[k + 1].end - spans[k].begin));
      first.mwt_words = 2;
    }
    k += pair ? 2 : 1;
  }
}

const std::vector<std::string>& Tokenizer::labels() const {
  // The tokenizer assigns no labels.
  static const std::vector<std::string> kNone;
  return kNone;
}

// Returns the text of every token, space tokens included.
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
  // All of `text` is one chunk, with no white-space step and no multiword or syllable pass.
  split_chunk(text, {0, text.size()}, out, scratch, use_special_cases);
}

}  // namespace parlune::detail
