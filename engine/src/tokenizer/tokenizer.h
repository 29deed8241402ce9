// The rule- and data-driven tokenizer.
//
// Text is cut at white space into chunks; each chunk is split into tokens by, in turn:
// special cases (whole chunks the training treebank splits in its own way, e.g. "gonna" ->
// "gon" "na"), whole tokens (URLs, e-mail addresses, numbers, abbreviations, emoticons),
// leading punctuation and clitics ("l'"), trailing punctuation and clitics ("n't", "'s"), and
// infixes (hyphens between letters, dashes, ellipses). A token (or run of tokens without a
// blank) that is a known multiword token then becomes its words. Lossless: the tokens (a
// multiword token as written) and their single following blanks give the text back; any
// other white space becomes a token of its own.
#pragma once

#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/char_class.h"
#include "base/component.h"
#include "base/conllu.h"
#include "base/lexicon.h"
#include "tokenizer/edge_filter.h"
#include "tokenizer/clitic_chains.h"
#include "tokenizer/multiword.h"
#include "tokenizer/multiword_choice.h"
#include "tokenizer/syllable_words.h"

namespace parlune::detail {

class BinaryReader;
class BinaryWriter;

// The tables the tokenizer works from; all strings valid UTF-8, keys lower-cased (ASCII).
struct TokenizerRules {
  std::vector<std::string> abbreviations;    // kept whole with their period: "mr.", "etc."
  std::vector<std::string> hyphen_prefixes;  // keep "<prefix>-word" whole: "e", "co", "non"
  std::vector<std::string> hyphen_suffixes;  // keep "word-<suffix>" whole: Czech "li"
  std::vector<std::string> unit_suffixes;    // split from a number before them: "mm" in "375mm"
  std::vector<std::string> symbol_tokens;    // punctuation runs kept whole: ":)", "...", "<<"
  std::vector<std::string> clitics;          // split off the end of a word: "n't", "'s", "-il"
  std::vector<std::string> prefix_clitics;   // split off the start of a word: "l'", "il-"
  // Prefix clitics that take the first letter of their word before a hyphen (Maltese "għa":
  // "għar-" "riħ", "għax-" "xjuħ"); lower-cased.
  std::vector<std::string> assimilating_prefixes;
  std::vector<std::string> domains;          // top-level domains of bare URLs: "com", "org"
  std::map<std::string, std::vector<uint32_t>> special_cases;  // chunk -> piece byte lengths
  MultiwordMap multiword_tokens;               // written token -> its words: "du" -> "de" "le"
  std::vector<std::string> multiword_clitics;  // make a multiword token with their word: "'s"
  // Hyphens that join the characters around them into one word ("Saint-Denis", "1990-ben"),
  // by kinds of those characters: bit 0 letter-letter, 1 letter-digit, 2 digit-letter, 3
  // digit-digit. Others split ("long - term").
  uint32_t joining_hyphens = 0;
  static constexpr uint32_t kAllJoiningHyphens = 0xF;
  // An underscore inside a chunk joins it into one token, but for its final punctuation
  // ("§_25_odst._3,").
  bool joining_underscores = false;
  // HTML character references ("&#39;", "&quot;") are tokens of their own, a run of them one.
  bool character_references = false;
  // Runs of sentence punctuation ("...", "?!") are one token each of their characters.
  bool split_punctuation_runs = false;
  // An apostrophe that ends a word belongs to it (Maltese "ta'", "prijorita'").
  bool final_apostrophes = false;
  // A hyphen that ends a word belongs to it (Swedish "Nord- och Sydamerika"), one that begins
  // it too (Finnish "Game of Thrones -sarjassa").
  bool final_hyphens = false;
  bool initial_hyphens = false;
  // A dash between digits joins them ("2–1", "600–800").
  bool joining_digit_dashes = false;
  MultiwordChoice multiword_choice;            // "des" after "mangé": an article, not "de les"
  CliticRuleMap clitic_rules;                  // "dárselo" -> "dar" "se" "lo", also unseen
  std::vector<std::string> clitic_exceptions;  // words the clitic rules leave alone
  CliticRuleMap
      token_rules;  // the same for tokens without a range: Polish "zrobiłem" -> "zrobił" "em"
  std::vector<std::string> token_rule_exceptions;
  CliticChainRules clitic_chains;  // "dámelo" -> "da" "me" "lo", also where no rule was learnt
  SyllableWords syllable_words;  // Vietnamese "Hà Nội": blank-separated syllables of one word

  // Built-in rules for English-like text, before anything is learnt from a treebank.
  static TokenizerRules defaults();
};

// Length of the run of HTML character references ("&#39;&#39;", "&amp;") at the start of `s`.
size_t character_references_length(std::string_view s);

// "1,000.50", "3.14", ".5", "10:30", "11/28/2000", "713-853-3989" (hyphens only between
// groups of three or more digits, so that ranges like "13-17" are split): kept whole.
bool is_number(std::string_view s);

// Always the first component of a model, on whatever the pipeline list says.
class Tokenizer final : public Component {
 public:
  static constexpr const char* kName = "tokenizer";

  explicit Tokenizer(TokenizerRules rules = TokenizerRules::defaults());

  // The default rules, with the common abbreviations of the lexicon's language, plus what the
  // training sentences teach: abbreviations (ordinals such as "3." among them where the
  // treebank writes them whole), hyphenated prefixes, punctuation runs, special cases and
  // multiword tokens; the lexicon's forms that end in a period ("Calif.") join the
  // abbreviations. An abbreviation is kept whole wherever it stands, also where a treebank
  // lets it end a sentence as word + period. Deterministic. Progress lines go to `log`.
  static Tokenizer train(const std::vector<ConlluSentence>& sentences, const Lexicon& lexicon,
                         std::ostream& log);
  static Tokenizer train(const std::vector<ConlluSentence>& sentences, std::ostream& log) {
    return train(sentences, Lexicon(), log);
  }
  // Reads the payload written by write(); throws Error (via `in`) when it is malformed.
  static std::unique_ptr<Tokenizer> read(BinaryReader& in);
  void write(BinaryWriter& out) const override;

  std::string_view name() const override { return kName; }
  const std::vector<std::string>& labels() const override;
  // Appends the tokens of doc.text to `doc`.
  void process(Doc& doc) const override { tokenize(doc.text, doc); }
  // Appends the tokens of valid UTF-8 `text` to `doc` (tokens and is_space).
  void tokenize(std::string_view text, Doc& doc) const;
  // Token texts of `text` (tests and tools).
  std::vector<std::string> split(std::string_view text) const;

  const TokenizerRules& rules() const { return rules_; }

 private:
  struct Span {
    size_t begin, end;
  };
  struct Scratch {
    std::string lower;
    std::vector<Span> suffixes;
    std::vector<std::string> words;
    std::string plain;             // a chunk with plain apostrophes
    std::vector<size_t> offsets;   // its bytes' offsets in the chunk
    std::vector<uint32_t> pieces;  // a special case's pieces in the chunk as written
  };

  void split_chunk(std::string_view text, Span chunk, std::vector<Span>& out, Scratch& scratch,
                   bool use_special_cases) const;
  const std::vector<uint32_t>* special_case(std::string_view s, Scratch& scratch) const;
  // The special case `s` as written (lower-cased); special_case() also tries it with plain
  // apostrophes.
  const std::vector<uint32_t>* written_special_case(std::string_view s, Scratch& scratch) const;
  bool is_whole_token(std::string_view s, Scratch& scratch) const;
  size_t prefix_length(std::string_view s) const;
  size_t suffix_length(std::string_view s) const;
  size_t prefix_clitic_length(std::string_view s) const;
  // Emits the tokens of `span` up to and including its first infix; returns where the rest
  // (still to be split) begins, `span.end` when nothing is left.
  size_t split_infixes(std::string_view text, Span span, std::vector<Span>& out, Scratch& scratch,
                       bool use_special_cases) const;
  bool is_url(std::string_view s, std::string_view lower) const;
  void chunk_spans(std::string_view text, std::vector<Span>& out, bool use_special_cases) const;
  // Appends the words of the word `piece` by the clitic rules or chains (a multiword token)
  // or its tokens by the token rules to `doc`; false when no rule fits.
  bool push_rule_split(std::string_view piece, Doc& doc, Scratch& scratch) const;
  // Appends the tokens of a chunk's spans to `doc`, multiword tokens as their words.
  void push_chunk(std::string_view text, const std::vector<Span>& spans, Doc& doc,
                  Scratch& scratch) const;

  TokenizerRules rules_;
  std::unordered_set<std::string> abbreviations_, hyphen_prefixes_, hyphen_suffixes_, unit_suffixes_, symbol_tokens_,
      domains_;
  std::unordered_map<std::string, std::vector<uint32_t>> special_cases_;
  EdgeFilter special_case_edges_;
  MultiwordTable multiword_tokens_;
  CliticRules clitic_rules_, token_rules_;
  CliticChains clitic_chains_;
  size_t longest_symbol_token_ = 0;        // capped, for prefix and suffix matching
  size_t longest_symbol_token_whole_ = 0;  // not capped, for whole chunks
  size_t longest_hyphen_prefix_ = 0, longest_hyphen_suffix_ = 0, longest_special_case_ = 0;
  bool joins_hyphen(CharClass before, CharClass after) const;
  bool splits_run(int family) const { return family == 1 && rules_.split_punctuation_runs; }
};

}  // namespace parlune::detail
