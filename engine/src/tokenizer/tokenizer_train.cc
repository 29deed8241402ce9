// Learning the tokenizer's tables from a treebank.
#include <algorithm>
#include <array>
#include <map>
#include <ostream>
#include <set>
#include <unordered_set>

#include "base/char_class.h"
#include "base/text_features.h"
#include "base/utf8.h"
#include "tokenizer/char_patterns.h"
#include "tokenizer/common_abbreviations.h"
#include "tokenizer/common_clitics.h"
#include "tokenizer/tokenizer.h"

namespace parlune::detail {
namespace {

constexpr size_t kMaxOrdinalDigits = 3;
constexpr int kListedOrdinals = 99;  // "1." to "99." when the treebank writes ordinals whole

struct GoldToken {
  std::string text;
  bool space_after = true;
};

// The surface tokens of a sentence: words, except that a multiword token whose words do not
// spell it out (e.g. French "du" = "de le") stays one token.
std::vector<GoldToken> surface_tokens(const ConlluSentence& sentence) {
  std::vector<GoldToken> out;
  const auto& lines = sentence.lines;
  for (size_t i = 0; i < lines.size(); ++i) {
    const ConlluLine& l = lines[i];
    if (l.kind == ConlluLine::Kind::MultiwordToken) {
      const std::string& id = l.cols[ID];
      size_t dash = id.find('-');
      size_t words = std::stoul(id.substr(dash + 1)) - std::stoul(id.substr(0, dash)) + 1;
      std::vector<std::string> forms;
      size_t k = i + 1;
      for (; k < lines.size() && forms.size() < words; ++k)
        if (lines[k].kind == ConlluLine::Kind::Word) forms.push_back(lines[k].cols[FORM]);
      std::string joined;
      for (const auto& f : forms) joined += f;
      bool space = !has_no_space_after(l.cols[MISC]);
      if (joined == l.cols[FORM]) {
        for (size_t w = 0; w < forms.size(); ++w)
          out.push_back({forms[w], w + 1 == forms.size() ? space : false});
      } else {
        out.push_back({l.cols[FORM], space});
      }
      i = k - 1;
    } else if (l.kind == ConlluLine::Kind::Word) {
      out.push_back({l.cols[FORM], !has_no_space_after(l.cols[MISC])});
    }
  }
  return out;
}

bool has_space(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    if (char_class(next_code_point(s, i)) == CharClass::Space) return true;
  }
  return false;
}

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool all_letters_and_dots(std::string_view s) {
  bool letter = false;
  for (char c : s) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
      letter = true;
    else if (c != '.')
      return false;
  }
  return letter;
}

// "3.", "12.": an ordinal number as some languages write it.
bool is_ordinal(std::string_view s) {
  if (s.size() < 2 || s.size() > kMaxOrdinalDigits + 1 || s.back() != '.') return false;
  for (size_t i = 0; i + 1 < s.size(); ++i)
    if (!is_ascii_digit(s[i])) return false;
  return true;
}

bool all_letters(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  return true;
}

bool all_punct(std::string_view s) {
  size_t chars = 0;
  for (size_t i = 0; i < s.size(); ++chars) {
    CharClass k = char_class(next_code_point(s, i));
    if (k != CharClass::Punct && k != CharClass::Symbol) return false;
  }
  return chars >= 2;
}

bool is_apostrophe_at(std::string_view s, size_t i, size_t& len) {
  if (s.compare(i, 1, "'") == 0) return len = 1, true;
  if (s.compare(i, 3, "\xE2\x80\x99") == 0) return len = 3, true;  // ’
  return false;
}

bool starts_with_letter(std::string_view s) {
  size_t i = 0;
  return !s.empty() && char_class(next_code_point(s, i)) == CharClass::Letter;
}

bool starts_with_alnum(std::string_view s) {
  size_t i = 0;
  return !s.empty() && is_alnum_class(char_class(next_code_point(s, i)));
}

bool ends_with_letter(std::string_view s) {
  if (s.empty()) return false;
  size_t start = s.size() - 1;
  while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
  return char_class(next_code_point(s, start)) == CharClass::Letter;
}

char32_t first_code_point(std::string_view s) {
  size_t i = 0;
  return next_code_point(s, i);
}

char32_t last_code_point(std::string_view s) {
  size_t start = s.size() - 1;
  while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
  return next_code_point(s, start);
}

bool all_unicode_letters(std::string_view s) {
  for (size_t i = 0; i < s.size();)
    if (char_class(next_code_point(s, i)) != CharClass::Letter) return false;
  return !s.empty();
}

bool is_sentence_punct_run(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c != '.' && c != '!' && c != '?') return false;
  return true;
}

// Votes (kept whole, split) on the apostrophe ending token k of a chunk: "ta'" alone or before
// punctuation is a kept vote, "students" "'" a split one.
void count_final_apostrophe(const std::vector<std::string>& t, size_t k,
                            std::pair<int, int>& votes) {
  const std::string& tok = t[k];
  size_t len = 0;
  if ((is_apostrophe_at(tok, 0, len) && len == tok.size())) {
    if (k > 0 && ends_with_letter(t[k - 1])) ++votes.second;
    return;
  }
  for (size_t n : {size_t{1}, size_t{3}}) {
    if (tok.size() <= n || !is_apostrophe_at(tok, tok.size() - n, len) || len != n) continue;
    if (ends_with_letter(std::string_view(tok).substr(0, tok.size() - n)) &&
        (k + 1 == t.size() || !starts_with_letter(t[k + 1])))
      ++votes.first;
  }
}

// Votes (kept whole, split) on hyphens and dashes around token k of a chunk: a hyphen beginning
// ("-sarjassa" against "-" "sarjassa") or ending the chunk ("Nord-" against "Nord" "-"), a word after a hyphen ("nevznikla-li" against "long" "-"
// "term", by that word) and a dash between digits ("2–1" against "2" "–" "1").
void count_hyphen_ends(const std::vector<std::string>& t, size_t k, std::pair<int, int>& initials,
                       std::pair<int, int>& finals,
                       std::map<std::string, std::pair<int, int>>& suffixes,
                       std::pair<int, int>& digit_dashes) {
  const std::string& tok = t[k];
  constexpr size_t kMaxSuffixBytes = 8;
  const bool last = k + 1 == t.size();
  if (tok == "-") {
    if (k == 0 && !last && starts_with_letter(t[1])) ++initials.second;
    if (k > 0 && !t[k - 1].empty() && is_alnum_class(char_class(last_code_point(t[k - 1])))) {
      if (last)
        ++finals.second;
      else if (t[k + 1].size() <= kMaxSuffixBytes && all_unicode_letters(t[k + 1]))
        ++suffixes[lower_utf8(t[k + 1])].second;
    }
    return;
  }
  if (tok == "\xE2\x80\x93") {  // –
    if (k > 0 && !last && !t[k - 1].empty() && is_ascii_digit(t[k - 1].back()) &&
        is_ascii_digit(t[k + 1][0]))
      ++digit_dashes.second;
    return;
  }
  for (size_t at = tok.find("\xE2\x80\x93"); at != std::string::npos;
       at = tok.find("\xE2\x80\x93", at + 3))
    if (at > 0 && at + 3 < tok.size() && is_ascii_digit(tok[at - 1]) && is_ascii_digit(tok[at + 3]))
      ++digit_dashes.first;
  if (tok.size() < 2) return;
  if (k == 0 && tok[0] == '-' && starts_with_letter(std::string_view(tok).substr(1))) ++initials.first;
  if (last && tok.back() == '-' && tok[tok.size() - 2] != '-' &&
      is_alnum_class(char_class(last_code_point(std::string_view(tok).substr(0, tok.size() - 1)))))
    ++finals.first;
  const size_t hyphen = tok.rfind('-', tok.size() - 2);
  if (hyphen != std::string::npos && hyphen > 0 && tok.size() - hyphen - 1 <= kMaxSuffixBytes &&
      all_unicode_letters(std::string_view(tok).substr(hyphen + 1)) &&
      ends_with_letter(std::string_view(tok).substr(0, hyphen)))
    ++suffixes[lower_utf8(tok.substr(hyphen + 1))].first;
}

// Votes (kept whole, split) on clitics around token k of a chunk: "l'" + "homme" and
// "dit" + "-il" are split votes; "aujourd'hui" and "o'clock" are kept votes for "aujourd'"
// and "'clock".
using Votes = std::map<std::string, std::pair<int, int>>;
void count_clitics(const std::vector<std::string>& t, size_t k, Votes& suffixes, Votes& prefixes,
                   Votes& assimilating) {
  const std::string& tok = t[k];
  size_t len = 0;
  // Prefix clitics: a short token ending in an apostrophe, glued to a word, or in a hyphen,
  // glued to a word or number (Maltese "il-" "baħar", "l-" "1880").
  for (size_t i = 1; i < tok.size() && i <= 8 && starts_with_letter(tok); ++i) {
    const bool hyphen = tok[i] == '-';
    if (hyphen)
      len = 1;
    else if (!is_apostrophe_at(tok, i, len))
      continue;
    const std::string clitic = lower_ascii(tok.substr(0, i + len));
    auto hosts = [hyphen](std::string_view word) {
      return hyphen ? starts_with_alnum(word) : starts_with_letter(word);
    };
    if (i + len == tok.size()) {
      if (k + 1 < t.size() && hosts(t[k + 1])) ++prefixes[clitic].second;
    } else if (hosts(std::string_view(tok).substr(i + len))) {
      ++prefixes[clitic].first;
    }
    // "għar-" "riħ": the clitic's last letter is the word's first.
    if (!hyphen || i < 2) continue;
    const std::string_view head = std::string_view(tok).substr(0, i);
    const char32_t letter = last_code_point(head);
    const std::string_view rest = i + 1 == tok.size() && k + 1 < t.size()
                                      ? std::string_view(t[k + 1])
                                      : std::string_view(tok).substr(i + 1);
    if (rest.empty() || lower_code_point(first_code_point(rest)) != lower_code_point(letter))
      continue;
    size_t stem = head.size() - 1;
    while (stem > 0 && (static_cast<unsigned char>(head[stem]) & 0xC0) == 0x80) --stem;
    if (stem == 0) continue;
    const std::string key = lower_ascii(head.substr(0, stem));
    if (i + 1 == tok.size())
      ++assimilating[key].second;
    else
      ++assimilating[key].first;
  }
  // Suffix clitics: a short token starting with an apostrophe or hyphen, glued to a word.
  const bool starts_clitic = tok.size() >= 2 && tok.size() <= 8 &&
                             (tok[0] == '-' || is_apostrophe_at(tok, 0, len)) &&
                             ends_with_letter(tok);
  if (starts_clitic && k > 0 && ends_with_letter(t[k - 1])) ++suffixes[lower_ascii(tok)].second;
  for (size_t i = 1; i + 1 < tok.size(); ++i) {
    if (tok[i] != '-' && !is_apostrophe_at(tok, i, len)) continue;
    if (tok.size() - i <= 8 && ends_with_letter(tok.substr(0, i)))
      ++suffixes[lower_ascii(tok.substr(i))].first;
  }
}

// A white-space separated chunk of the text and the tokens the treebank cuts it into.
struct Chunk {
  std::string text;
  std::vector<std::string> tokens;
  bool ends_sentence = false;
};

// Treebanks often let an abbreviation end a sentence as word + period ("p.m" "."); the
// tokenizer keeps it whole wherever it stands, so such a last chunk is read as one token.
void join_final_abbreviation(Chunk& chunk, const std::set<std::string>& abbreviations) {
  auto& t = chunk.tokens;
  if (t.size() < 2 || t.back() != ".") return;
  const std::string& word = t[t.size() - 2];
  if (!all_letters_and_dots(word) || word.back() == '.') return;
  if (word.find('.') == std::string::npos && !abbreviations.count(lower_ascii(word) + ".")) return;
  t[t.size() - 2] += ".";
  t.pop_back();
}

std::vector<Chunk> chunks_of(const std::vector<ConlluSentence>& sentences,
                             const std::set<std::string>& abbreviations) {
  std::vector<Chunk> out;
  for (const auto& s : sentences) {
    const size_t first = out.size();
    Chunk chunk;
    bool usable = true;
    for (const GoldToken& t : surface_tokens(s)) {
      if (has_space(t.text)) usable = false;
      chunk.text += t.text;
      chunk.tokens.push_back(t.text);
      if (t.space_after) {
        if (usable) out.push_back(std::move(chunk));
        chunk = Chunk();
        usable = true;
      }
    }
    if (!chunk.tokens.empty() && usable) out.push_back(std::move(chunk));
    if (out.size() > first) {
      join_final_abbreviation(out.back(), abbreviations);
      out.back().ends_sentence = true;
    }
  }
  return out;
}

// Lower-cased lexicon forms that end in a period after a letter: "calif.", "e.g.".
std::vector<std::string> lexicon_abbreviations(const Lexicon& lexicon) {
  std::set<std::string> out;
  for (const LexiconEntry& e : lexicon.entries) {
    const std::string& f = e.form;
    if (f.size() >= 2 && f.size() <= 16 && f.back() == '.' && all_letters_and_dots(f))
      out.insert(lower_ascii(f));
  }
  return {out.begin(), out.end()};
}

// Kind of a hyphen between two characters, as a bit of TokenizerRules::joining_hyphens.
unsigned hyphen_kind(char32_t before, char32_t after) {
  return (char_class(before) == CharClass::Digit ? 2u : 0u) +
         (char_class(after) == CharClass::Digit ? 1u : 0u);
}

bool is_alnum_cp(char32_t c) { return is_alnum_class(char_class(c)); }

// Votes (kept whole, split) on hyphens between letters or digits around token k of a chunk,
// by their kind: "Saint-Denis" is a kept vote, "long" "-" "term" a split one.
void count_hyphens(const std::vector<std::string>& t, size_t k,
                   std::array<std::pair<int, int>, 4>& votes) {
  const std::string& tok = t[k];
  if (tok == "-") {
    if (k > 0 && k + 1 < t.size() && !t[k - 1].empty() && !t[k + 1].empty()) {
      const char32_t before = last_code_point(t[k - 1]), after = first_code_point(t[k + 1]);
      if (is_alnum_cp(before) && is_alnum_cp(after)) ++votes[hyphen_kind(before, after)].second;
    }
    return;
  }
  if (is_number(tok)) return;  // whole by the number rule already
  for (size_t i = 1; i + 1 < tok.size(); ++i) {
    if (tok[i] != '-') continue;
    const char32_t before = last_code_point(std::string_view(tok).substr(0, i));
    const char32_t after = first_code_point(std::string_view(tok).substr(i + 1));
    if (is_alnum_cp(before) && is_alnum_cp(after)) ++votes[hyphen_kind(before, after)].first;
  }
}

// Token rules: chunks of letters that the treebank cuts into several tokens of letters
// ("zrobił" "em"), against chunks of letters kept whole.
LearntCliticRules learn_token_rules(const std::vector<Chunk>& chunks) {
  std::map<std::string, std::vector<std::string>> cut;
  std::unordered_set<std::string> whole;
  for (const Chunk& c : chunks) {
    if (!all_unicode_letters(c.text)) continue;
    if (c.tokens.size() == 1) {
      whole.insert(lower_utf8(c.text));
      continue;
    }
    std::vector<std::string> tokens;
    for (const auto& t : c.tokens) tokens.push_back(lower_utf8(t));
    cut.emplace(lower_utf8(c.text), std::move(tokens));
  }
  return learn_clitic_rules(cut, whole);
}

// Keeps the defaults the data does not contradict and adds what it supports.
std::vector<std::string> decide(const std::vector<std::string>& defaults,
                                const std::map<std::string, std::pair<int, int>>& votes,
                                int min_support) {
  std::set<std::string> out;
  for (const auto& d : defaults) {
    auto it = votes.find(d);
    if (it == votes.end() || it->second.first >= it->second.second) out.insert(d);
  }
  for (const auto& [key, v] : votes)
    if (v.first >= min_support && v.first > v.second) out.insert(key);
  return {out.begin(), out.end()};
}

constexpr size_t kMaxChainHostBytes = 24;

// The clitic chains of the language, with the verbs of the sentences that may be their hosts
// and the words that they would split but the sentences write whole as their exceptions.
CliticChainRules clitic_chains_of(const std::vector<ConlluSentence>& sentences,
                                  std::string_view lang) {
  CliticChainRules rules = common_clitic_chains(lang);
  if (rules.empty()) return rules;
  std::set<std::string> verbs;
  for (const ConlluSentence& s : sentences)
    for (const ConlluLine& l : s.lines)
      if (l.kind == ConlluLine::Kind::Word && (l.cols[UPOS] == "VERB" || l.cols[UPOS] == "AUX") &&
          l.cols[FORM].size() <= kMaxChainHostBytes)
        verbs.insert(lower_utf8(l.cols[FORM]));
  rules.verbs.assign(verbs.begin(), verbs.end());
  const CliticChains chains(rules);
  std::set<std::string> exceptions;
  std::vector<std::string> words;
  for (const ConlluSentence& s : sentences) {
    size_t range_left = 0;
    for (const ConlluLine& l : s.lines) {
      if (l.kind == ConlluLine::Kind::MultiwordToken) {
        const std::string& id = l.cols[ID];
        const size_t dash = id.find('-');
        range_left = std::stoul(id.substr(dash + 1)) - std::stoul(id.substr(0, dash)) + 1;
      } else if (l.kind == ConlluLine::Kind::Word) {
        if (range_left > 0) {
          --range_left;
          continue;
        }
        const std::string lower = lower_utf8(l.cols[FORM]);
        if (chains.split_any(lower, words)) exceptions.insert(lower);
      }
    }
  }
  rules.exceptions.assign(exceptions.begin(), exceptions.end());
  return rules;
}

}  // namespace

Tokenizer Tokenizer::train(const std::vector<ConlluSentence>& sentences, const Lexicon& lexicon,
                           std::ostream& log) {
  TokenizerRules rules = TokenizerRules::defaults();
  rules.abbreviations = common_abbreviations(lexicon.lang);
  const std::vector<std::string> listed = lexicon_abbreviations(lexicon);
  std::set<std::string> known(rules.abbreviations.begin(), rules.abbreviations.end());
  known.insert(listed.begin(), listed.end());
  const std::vector<Chunk> chunks = chunks_of(sentences, known);

  // Votes: first = kept whole, second = split.
  std::map<std::string, std::pair<int, int>> abbreviations, hyphen_prefixes, unit_suffixes, clitics,
      prefix_clitics, assimilating;
  std::map<std::string, int> symbol_counts;
  std::array<std::pair<int, int>, 4> hyphens{};
  std::pair<int, int> underscores{};  // tokens joined by an underscore, underscores split off
  int references = 0;                 // tokens that are HTML character references
  std::pair<int, int> ordinals{};     // "3." whole, "3" "." split
  std::pair<int, int> runs{};         // "..." whole, "." "." "." split
  std::pair<int, int> apostrophes{};  // "ta'" whole, "students" "'" split
  std::pair<int, int> initial_hyphens{}, final_hyphens{}, digit_dashes{};
  std::map<std::string, std::pair<int, int>> hyphen_suffixes;
  std::set<std::string> seen_ordinals;
  for (const Chunk& c : chunks) {
    const auto& t = c.tokens;
    for (size_t k = 0; k < t.size(); ++k) {
      const std::string& tok = t[k];
      if (tok.size() >= 2 && tok.back() == '.' && all_letters_and_dots(tok))
        ++abbreviations[lower_ascii(tok)].first;
      if (k + 2 == t.size() && t[k + 1] == "." && all_letters_and_dots(tok))
        ++abbreviations[lower_ascii(tok) + "."].second;
      if (is_ordinal(tok)) {
        ++ordinals.first;
        seen_ordinals.insert(tok);
      }
      if (k + 2 == t.size() && t[k + 1] == "." && is_ordinal(tok + ".")) ++ordinals.second;
      size_t hyphen = tok.find('-');
      if (hyphen != std::string::npos && hyphen > 0 && hyphen + 1 < tok.size() &&
          all_letters_and_dots(tok.substr(0, hyphen)))
        ++hyphen_prefixes[lower_ascii(tok.substr(0, hyphen))].first;
      if (k + 2 < t.size() && t[k + 1] == "-" && all_letters_and_dots(tok))
        ++hyphen_prefixes[lower_ascii(tok)].second;
      if (all_punct(tok)) ++symbol_counts[tok];
      if (tok.size() >= 2 && is_sentence_punct_run(tok)) ++runs.first;
      if (tok.size() == 1 && k + 1 < t.size() && is_sentence_punct_run(tok) &&
          t[k + 1].size() == 1 && is_sentence_punct_run(t[k + 1]))
        ++runs.second;
      count_final_apostrophe(t, k, apostrophes);
      count_hyphen_ends(t, k, initial_hyphens, final_hyphens, hyphen_suffixes, digit_dashes);
      count_clitics(t, k, clitics, prefix_clitics, assimilating);
      count_hyphens(t, k, hyphens);
      if (!tok.empty() && character_references_length(tok) == tok.size()) ++references;
      if (tok == "_" && k > 0 && k + 1 < t.size())
        ++underscores.second;
      else if (tok.size() >= 3 && tok.find('_', 1) < tok.size() - 1)
        ++underscores.first;
      size_t digits = tok.find_first_not_of("0123456789");
      if (digits > 0 && digits != std::string::npos && all_letters(tok.substr(digits)))
        ++unit_suffixes[lower_ascii(tok.substr(digits))].first;
      if (k + 1 < t.size() && !tok.empty() &&
          tok.find_first_not_of("0123456789") == std::string::npos && all_letters(t[k + 1]))
        ++unit_suffixes[lower_ascii(t[k + 1])].second;
    }
  }
  rules.abbreviations = decide(rules.abbreviations, abbreviations, 2);
  rules.abbreviations.insert(rules.abbreviations.end(), listed.begin(), listed.end());
  if (ordinals.first >= 3 && ordinals.first > ordinals.second) {
    // Ordinals are whole tokens ("am 3. Mai"): the usual ones and those the treebank has.
    for (int n = 1; n <= kListedOrdinals; ++n) rules.abbreviations.push_back(std::to_string(n) + ".");
    rules.abbreviations.insert(rules.abbreviations.end(), seen_ordinals.begin(),
                               seen_ordinals.end());
  }
  std::sort(rules.abbreviations.begin(), rules.abbreviations.end());
  rules.abbreviations.erase(std::unique(rules.abbreviations.begin(), rules.abbreviations.end()),
                            rules.abbreviations.end());
  rules.hyphen_prefixes = decide(rules.hyphen_prefixes, hyphen_prefixes, 1);
  for (unsigned kind = 0; kind < hyphens.size(); ++kind)
    if (hyphens[kind].first >= 3 && hyphens[kind].first > hyphens[kind].second)
      rules.joining_hyphens |= 1u << kind;
  rules.joining_underscores = underscores.first >= 3 && underscores.first > underscores.second;
  rules.character_references = references >= 3;
  // Clitics: the split side of the votes decides.
  for (auto* votes : {&clitics, &prefix_clitics, &assimilating})
    for (auto& [key, v] : *votes) std::swap(v.first, v.second);
  for (std::string& c : common_clitics(lexicon.lang)) rules.clitics.push_back(std::move(c));
  rules.clitics = decide(rules.clitics, clitics, 2);
  rules.prefix_clitics = decide(rules.prefix_clitics, prefix_clitics, 2);
  rules.assimilating_prefixes = decide({}, assimilating, 2);
  // Unit suffixes: the split side of the votes decides.
  for (auto& [key, v] : unit_suffixes) std::swap(v.first, v.second);
  rules.unit_suffixes = decide(rules.unit_suffixes, unit_suffixes, 2);
  std::set<std::string> symbols(rules.symbol_tokens.begin(), rules.symbol_tokens.end());
  for (const auto& [tok, n] : symbol_counts)
    if (n >= 2) symbols.insert(tok);
  rules.split_punctuation_runs = runs.second >= 3 && runs.second > runs.first;
  if (rules.split_punctuation_runs)
    for (auto it = symbols.begin(); it != symbols.end();)
      it = is_sentence_punct_run(*it) ? symbols.erase(it) : std::next(it);
  rules.final_apostrophes = apostrophes.first >= 3 && apostrophes.first > apostrophes.second;
  rules.final_hyphens = final_hyphens.first >= 3 && final_hyphens.first > final_hyphens.second;
  rules.initial_hyphens =
      initial_hyphens.first >= 3 && initial_hyphens.first > initial_hyphens.second;
  rules.joining_digit_dashes = digit_dashes.first >= 3 && digit_dashes.first > digit_dashes.second;
  // Words after a hyphen that keep it where hyphens between letters split ("-li").
  if (!(rules.joining_hyphens & 1u)) rules.hyphen_suffixes = decide({}, hyphen_suffixes, 2);
  rules.symbol_tokens.assign(symbols.begin(), symbols.end());

  // Special cases: chunks the rules above cut differently from the treebank's usual way.
  const Tokenizer by_rules(rules);
  struct Votes {
    std::string example;  // the chunk as first seen, in its own case
    std::map<std::vector<uint32_t>, int> counts;
  };
  std::map<std::string, Votes> patterns;
  std::vector<Span> spans;
  for (const Chunk& c : chunks) {
    std::vector<uint32_t> lengths;
    for (const auto& tok : c.tokens) lengths.push_back(static_cast<uint32_t>(tok.size()));
    if (c.ends_sentence && lengths.size() >= 2 && c.tokens.back() == "." &&
        is_ordinal(c.tokens[c.tokens.size() - 2] + ".")) {
      // A sentence's last period split from an ordinal the rules keep whole ("am 3." at the
      // end) is the treebank's way with sentence ends, not a case for every position.
      spans.clear();
      by_rules.chunk_spans(c.text, spans, false);
      if (!spans.empty() && spans.back().end - spans.back().begin == lengths[lengths.size() - 2] + 1) {
        lengths.pop_back();
        ++lengths.back();
      }
    }
    Votes& v = patterns[lower_ascii(c.text)];
    if (v.example.empty()) v.example = c.text;
    ++v.counts[lengths];
  }
  for (const auto& [text, votes] : patterns) {
    const auto& counts = votes.counts;
    const std::vector<uint32_t>* best = nullptr;
    int best_count = 0;
    for (const auto& [lengths, n] : counts)
      if (n > best_count) best = &lengths, best_count = n;
    spans.clear();
    by_rules.chunk_spans(votes.example, spans, false);
    std::vector<uint32_t> ruled;
    for (const Span& s : spans) ruled.push_back(static_cast<uint32_t>(s.end - s.begin));
    // A plain word split only once is more likely a typo than a rule ("persons").
    if (best_count < 2 && best->size() > 1 && all_letters(votes.example)) continue;
    if (ruled != *best) rules.special_cases.emplace(text, *best);
  }

  LearntMultiwords multiwords = learn_multiwords(sentences);
  rules.multiword_tokens = std::move(multiwords.tokens);
  rules.multiword_clitics = std::move(multiwords.clitics);
  rules.multiword_choice = MultiwordChoice::train(sentences, multiwords.ambiguous, log);
  rules.clitic_rules = std::move(multiwords.clitic_rules.rules);
  rules.clitic_exceptions = std::move(multiwords.clitic_rules.exceptions);
  LearntCliticRules token_rules = learn_token_rules(chunks);
  rules.token_rules = std::move(token_rules.rules);
  rules.token_rule_exceptions = std::move(token_rules.exceptions);
  rules.syllable_words = SyllableWords::train(sentences, log);
  rules.clitic_chains = clitic_chains_of(sentences, lexicon.lang);

  log << "tokenizer: " << chunks.size() << " chunks, " << rules.abbreviations.size()
      << " abbreviations, " << rules.hyphen_prefixes.size() << " hyphen prefixes, "
      << rules.unit_suffixes.size() << " unit suffixes, " << rules.clitics.size() << " clitics, "
      << rules.prefix_clitics.size() << " prefix clitics ("
      << rules.assimilating_prefixes.size() << " assimilating), " << rules.symbol_tokens.size()
      << " punctuation tokens, " << rules.special_cases.size() << " special cases, "
      << rules.multiword_tokens.size() << " multiword tokens, " << rules.multiword_clitics.size()
      << " multiword clitics, " << rules.clitic_chains.exceptions.size()
      << " clitic chain exceptions, "
      << rules.clitic_rules.size() << " clitic rules (" << rules.clitic_exceptions.size()
      << " exceptions), joining hyphens " << rules.joining_hyphens << ", joining underscores "
      << rules.joining_underscores << ", character references " << rules.character_references
      << ", split punctuation runs " << rules.split_punctuation_runs << ", final apostrophes "
      << rules.final_apostrophes << ", initial hyphens " << rules.initial_hyphens
      << ", final hyphens " << rules.final_hyphens
      << ", joining digit dashes " << rules.joining_digit_dashes << ", "
      << rules.hyphen_suffixes.size() << " hyphen suffixes\n";
  return Tokenizer(std::move(rules));
}

}  // namespace parlune::detail
