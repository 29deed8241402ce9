#include <gtest/gtest.h>

#include <sstream>

#include "base/binary_io.h"
#include "base/conllu.h"
#include "base/lexicon.h"
#include "model/components.h"
#include "tokenizer/clitic_chains.h"
#include "tokenizer/tokenizer.h"
#include "tokenizer/expect_damaged_tokenizer.h"

using namespace parlune::detail;

namespace {

struct ChainCase {
  const char* lang;
  const char* word;  // lower-cased
  std::vector<std::string> words;  // empty: left whole
};

// Split as the treebanks of each language write such words: Spanish (AnCora, GSD) drops the
// accent the clitics gave the host, Italian (ISDT, ParTUT) cuts the word as written,
// Portuguese (Bosque) drops the hyphens and puts the future or conditional back together.
const ChainCase kChainCases[] = {
    {"es", "dámelo", {"da", "me", "lo"}},
    {"es", "dámelos", {"da", "me", "los"}},
    {"es", "dígamelo", {"diga", "me", "lo"}},
    {"es", "comprárselo", {"comprar", "se", "lo"}},
    {"es", "diciéndoselas", {"diciendo", "se", "las"}},
    {"es", "dándonoslo", {"dando", "nos", "lo"}},
    {"es", "caramelo", {}},   // no accent: no host
    {"es", "modelo", {}},     // no clitics
    {"es", "melo", {}},       // no host
    {"es", "pásamelo", {"pasa", "me", "lo"}},
    {"es", "cómelo", {}},     // "come" + "lo": "co" is no verb
    {"es", "cántamelo", {}},  // "canta" is no verb the treebank showed
    {"it", "dammelo", {"da", "mme", "lo"}},
    {"it", "portarglielo", {"portar", "glie", "lo"}},
    {"it", "dirtelo", {"dir", "te", "lo"}},
    {"it", "andarsene", {"andar", "se", "ne"}},
    {"it", "dandomela", {"dando", "me", "la"}},
    {"it", "fammelo", {"fa", "mme", "lo"}},
    {"it", "cautele", {}},    // a noun: its "host" is no verb
    {"it", "stelo", {}},
    {"it", "clientele", {}},
    {"pt", "dá-me", {"dá", "me"}},
    {"pt", "apresenta-se-lhe", {"apresenta", "se", "lhe"}},
    {"pt", "fá-lo-ei", {"farei", "lo"}},
    {"pt", "dir-se-ia", {"diria", "se"}},
    {"pt", "torná-la-ia", {"tornaria", "la"}},
    {"pt", "far-se-á", {"fará", "se"}},
    {"pt", "auto-excluiu-se", {"auto-excluiu", "se"}},
    {"pt", "guarda-chuva", {}},
    {"pt", "-se", {}},
    {"fr", "dámelo", {}},     // no table
};

TEST(CliticChains, SplitAsTheTreebankOfTheLanguage) {
  for (const auto& c : kChainCases) {
    SCOPED_TRACE(std::string(c.lang) + " " + c.word);
    CliticChainRules rules = common_clitic_chains(c.lang);
    rules.verbs = {"da", "diga", "pasa", "come"};
    const CliticChains chains(rules);
    std::vector<std::string> words;
    const bool split = chains.split(c.word, words);
    EXPECT_EQ(split, !c.words.empty());
    if (split) {
      EXPECT_EQ(words, c.words);
    }
  }
}

TEST(CliticChains, LeaveTheirExceptionsWhole) {
  CliticChainRules rules = common_clitic_chains("es");
  rules.verbs = {"da"};
  rules.exceptions = {"dámelo"};
  const CliticChains chains(rules);
  std::vector<std::string> words;
  EXPECT_FALSE(chains.split("dámelo", words));
  EXPECT_TRUE(chains.split("dámela", words));
}

// Through the tokenizer: the words keep the case of the text, the multiword token its
// written form, and what the treebank writes whole stays whole.
TEST(CliticChains, TokenizerSplitsWordsInTheirCase) {
  const struct {
    const char* lang;
    std::string text;
    std::vector<std::string> tokens;  // "[written] first word" for a multiword token
  } cases[] = {
      {"es", "Dígamelo ya.", {"[Dígamelo] Diga", "me", "lo", "ya", "."}},
      {"es", "Quiero comprárselo.", {"Quiero", "[comprárselo] comprar", "se", "lo", "."}},
      {"it", "Portarglielo, dammelo!", {"[Portarglielo] Portar", "glie", "lo", ",",
                                        "[dammelo] da", "mme", "lo", "!"}},
      {"pt", "Fá-lo-ei amanhã.", {"[Fá-lo-ei] Farei", "lo", "amanhã", "."}},
      {"pt", "Dá-me isso.", {"[Dá-me] Dá", "me", "isso", "."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TokenizerRules rules = TokenizerRules::defaults();
    rules.clitic_chains = common_clitic_chains(c.lang);
    rules.clitic_chains.verbs = {"diga"};
    rules.joining_hyphens = TokenizerRules::kAllJoiningHyphens;
    const Tokenizer t(rules);
    Doc doc;
    t.tokenize(c.text, doc);
    std::vector<std::string> shown;
    for (const auto& token : doc.tokens)
      shown.push_back(token.mwt_words ? "[" + token.mwt_text + "] " + token.text : token.text);
    EXPECT_EQ(shown, c.tokens);
  }
}

TEST(CliticChains, TrainingKeepsTheTreebanksWholeWordsAsExceptions) {
  // "caramelo" has no accent, "pálido" no clitics; "cómetelo" would split but the treebank
  // writes it as one word. Its verbs may be hosts.
  const std::string conllu =
      "1\tcome\t_\tVERB\t_\t_\t_\t_\t_\t_\n2\tcaramelo\t_\t_\t_\t_\t_\t_\t_\t_\n\n"
      "1\tpálido\t_\t_\t_\t_\t_\t_\t_\t_\n2\tcómetelo\t_\t_\t_\t_\t_\t_\t_\t_\n\n";
  std::istringstream in(conllu);
  ConlluReader reader(in, "test.conllu");
  std::vector<ConlluSentence> sentences;
  for (ConlluSentence s; reader.next(s);) sentences.push_back(s);
  Lexicon lexicon;
  lexicon.lang = "es";
  std::ostringstream log;
  const Tokenizer t = Tokenizer::train(sentences, lexicon, log);
  EXPECT_EQ(t.rules().clitic_chains.exceptions, std::vector<std::string>{"cómetelo"});
  EXPECT_EQ(t.split("cómetelo"), std::vector<std::string>{"cómetelo"});
  EXPECT_EQ(t.rules().clitic_chains.verbs, std::vector<std::string>{"come"});
  EXPECT_EQ(t.split("cómetela"), (std::vector<std::string>{"come", "te", "la"}));
  EXPECT_EQ(t.split("dámelo"), std::vector<std::string>{"dámelo"});  // "da" unseen
}

TEST(CliticChains, RejectsBadTables) {
  const struct {
    const char* name;
    std::vector<std::string> firsts;
    std::vector<std::string> exceptions;
  } cases[] = {
      {"empty clitic", {""}, {}},
      {"clitic with a hyphen", {"-se"}, {}},
      {"invalid UTF-8", {"m\xC3"}, {}},
      {"too long", {std::string(65, 'a')}, {}},
      {"empty exception", {"me"}, {""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TokenizerRules rules;
    rules.clitic_chains.firsts = c.firsts;
    rules.clitic_chains.exceptions = c.exceptions;
    parlune::test::expect_damaged(rules);
  }
}

}  // namespace
