/*
 * Tests the Tokenizer, both with built-in rules and with what it learns from treebanks. A
 * tokenizer trained once on the tiny fixture treebank runs a table of texts and checks three
 * things: the tokens, that tokens and their single blanks rebuild the text, and that is_space
 * marks exactly the white-space tokens. sentence_of and sentences_of build small CoNLL-U
 * treebanks. These train tokenizers that should learn special cases, multiword tokens, clitics,
 * abbreviations, ordinals, and how hyphens, apostrophes and periods split. Further tests write
 * rules to a file image and read them back, and use expect_damaged to check that malformed rules
 * are refused.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "base/binary_io.h"
#include "base/conllu.h"
#include "model/components.h"
#include "test_support.h"
#include "tokenizer/expect_damaged_tokenizer.h"
#include "tokenizer/tokenizer.h"

using namespace parlune::detail;
using parlune::test::expect_damaged;

namespace {

// The tokenizer as trained on the tiny fixture treebank (built-in rules plus what it mines).
const Tokenizer& tiny_tokenizer() {
  // A function-local static, trained on first use only and then shared by every test in this file.
  static const Tokenizer t = [] {
    std::ostringstream log;
    return Tokenizer::train(read_conllu_file(parlune::test::fixture("tiny/train.conllu")), log);
  }();
  return t;
}

// Joining the tokens with their single following blanks gives the text back.
std::string rebuild(const Doc& doc) {
  std::string out;
  // Only one blank per token comes from space_after; longer white space is a token of its own, so
  // this rebuild is lossless only if tokenization is.
  for (const auto& t : doc.tokens) out += t.text + (t.space_after ? " " : "");
  return out;
}

struct Case {
  const char* name;
  std::string text;
  std::vector<std::string> tokens;
};

// Shared by the splitting test and the save/load test. "trailing blank" gives one token because
// the blank goes into space_after of "a".
const Case kCases[] = {
    {"empty", "", {}},
    {"plain", "The cat sat.", {"The", "cat", "sat", "."}},
    {"contraction", "I don't know", {"I", "do", "n't", "know"}},
    {"capitalised contraction", "Don't go!", {"Do", "n't", "go", "!"}},
    {"can't", "We can't.", {"We", "ca", "n't", "."}},
    {"clitics",
     "it's we'll they're I've she'd I'm",
     {"it", "'s", "we", "'ll", "they", "'re", "I", "'ve", "she", "'d", "I", "'m"}},
    {"possessive", "John's car", {"John", "'s", "car"}},
    {"curly apostrophe", "don’t", {"do", "n’t"}},
    {"mined special case", "gonna cannot", {"gon", "na", "can", "not"}},
    {"abbreviations",
     "Mr. Smith met Dr. Who etc. at 5 p.m. today.",
     {"Mr.", "Smith", "met", "Dr.", "Who", "etc.", "at", "5", "p.m.", "today", "."}},
    {"acronym at sentence end", "in the U.S.", {"in", "the", "U.S."}},
    {"sentence period", "He left.", {"He", "left", "."}},
    {"url", "see https://example.com/a?b=1, now", {"see", "https://example.com/a?b=1", ",", "now"}},
    {"bare url in brackets", "(www.example.org).", {"(", "www.example.org", ")", "."}},
    {"email", "mail jo.doe+x@mail.example.co.uk!", {"mail", "jo.doe+x@mail.example.co.uk", "!"}},
    {"numbers", "1,000.50 and 3.14 or .5", {"1,000.50", "and", "3.14", "or", ".5"}},
    {"money and percent", "$25 is 5%", {"$", "25", "is", "5", "%"}},
    {"time and date", "at 10:30 on 11/28/2000", {"at", "10:30", "on", "11/28/2000"}},
    {"short year and hyphenated date",
     "in '73, \u201899 and 01-Feb-02",
     {"in", "'73", ",", "\u201899", "and", "01-Feb-02"}},
    {"phone number and range",
     "call 713-853-3989 in 13-17",
     {"call", "713-853-3989", "in", "13", "-", "17"}},
    {"units", "375mm 10th 1990s", {"375", "mm", "10th", "1990s"}},
    {"quotes", "\"Hello,\" she said.", {"\"", "Hello", ",", "\"", "she", "said", "."}},
    {"curly quotes", "“Yes”", {"“", "Yes", "”"}},
    {"brackets", "[a] {b} (c)", {"[", "a", "]", "{", "b", "}", "(", "c", ")"}},
    {"hyphenated",
     "a well-known long-term plan",
     {"a", "well", "-", "known", "long", "-", "term", "plan"}},
    {"hyphen prefix kept",
     "send an e-mail to co-workers",
     {"send", "an", "e-mail", "to", "co-workers"}},
    {"dashes", "yes--no — maybe", {"yes", "--", "no", "—", "maybe"}},
    {"punctuation runs", "What?!... Wow!!!", {"What", "?!...", "Wow", "!!!"}},
    {"ellipsis inside", "wait...what", {"wait", "...", "what"}},
    {"emoticons", "nice :) sad :(", {"nice", ":)", "sad", ":("}},
    {"emoji", "ok👍🏽 great😀😀", {"ok", "👍🏽", "great", "😀", "😀"}},
    {"non-Latin scripts",
     "Привет, мир! 東京へ行く。",
     {"Привет", ",", "мир", "!", "東京へ行く", "。"}},
    {"accents", "café naïve", {"café", "naïve"}},
    {"leading blank", " a", {" ", "a"}},
    {"trailing blank", "a ", {"a"}},
    {"two blanks", "a  b", {"a", " ", "b"}},
    {"tab", "a\tb", {"a", "\t", "b"}},
    {"blank and newline", "a \nb", {"a", "\n", "b"}},
    {"newlines", "a\n\nb\n", {"a", "\n\n", "b", "\n"}},
    {"only white space", " \t ", {" \t "}},
    {"no-break space", "a\u00A0b", {"a", "\u00A0", "b"}},
    {"ideographic space", "a\u3000b", {"a", "\u3000", "b"}},
    {"urls in angle brackets",
     "<https://fsf.org/> <jo@example.org>",
     {"<", "https://fsf.org/", ">", "<", "jo@example.org", ">"}},
    {"names after a period",
     "the .NET runtime. Use .NET.",
     {"the", ".NET", "runtime", ".", "Use", ".NET", "."}},
    {"soft hyphen and joiner stay inside words",
     "soft\u00ADhyphen \u00ADa\u200Db",
     {"soft\u00ADhyphen", "\u00ADa\u200Db"}},
    {"zero-width space and stray byte-order mark are white space",
     "a\u200Bb c\uFEFFd",
     {"a", "\u200B", "b", "c", "\uFEFF", "d"}},
};

}  // namespace

TEST(Tokenizer, SplitsAsExpectedAndLosesNothing) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Doc doc;
    tiny_tokenizer().tokenize(c.text, doc);
    std::vector<std::string> texts;
    for (const auto& t : doc.tokens) texts.push_back(t.text);
    EXPECT_EQ(texts, c.tokens);
    EXPECT_EQ(rebuild(doc), c.text);
    ASSERT_EQ(doc.is_space.size(), doc.tokens.size());
    for (size_t i = 0; i < doc.tokens.size(); ++i) {
      // find_first_not_of treats the set as single bytes, but the blank tokens in kCases are made
      // of whole listed characters, so a byte test is enough here.
      const bool blank = doc.tokens[i].text.find_first_not_of(" \t\n\u00A0\u3000\u200B\uFEFF") ==
                         std::string::npos;
      EXPECT_EQ(doc.is_space[i] != 0, blank) << doc.tokens[i].text;
    }
  }
}

TEST(Tokenizer, SpaceAfterMarksOnlyTheSingleBlank) {
  Doc doc;
  // The six tokens are "a", "b", " ", "c", "\t" and "d". The first blank after "b" is its
  // space_after, the second is a token, and a tab never counts as space_after.
  tiny_tokenizer().tokenize("a b  c\td", doc);
  ASSERT_EQ(doc.tokens.size(), 6u);
  EXPECT_TRUE(doc.tokens[0].space_after);  // "a" + " "
  EXPECT_TRUE(doc.tokens[1].space_after);  // "b" + " ", then " " as a token
  EXPECT_EQ(doc.tokens[2].text, " ");
  EXPECT_FALSE(doc.tokens[2].space_after);
  EXPECT_FALSE(doc.tokens[3].space_after);  // "c" then tab token
  EXPECT_EQ(doc.tokens[4].text, "\t");
  EXPECT_FALSE(doc.tokens[5].space_after);
}

TEST(Tokenizer, LongChunksNeitherOverflowNorLoseText) {
  struct Long {
    const char* name;
    std::string unit;
    size_t tokens_per_unit;
  } cases[] = {
      {"hyphens", "a-", 2},
      {"commas", "b,", 2},
      {"brackets", "(", 1},
      {"slashes", "ab/", 2},
  };
  for (const Long& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    // Each case has 50000 units plus "z": for "a-" that is 2 × 50000 + 1 = 100001 tokens, and for
    // "(" it is 50001.
    for (int i = 0; i < 50000; ++i) text += c.unit;
    text += "z";
    Doc doc;
    tiny_tokenizer().tokenize(text, doc);
    EXPECT_EQ(rebuild(doc), text);
    EXPECT_EQ(doc.tokens.size(), 50000 * c.tokens_per_unit + 1);
  }
}

TEST(Tokenizer, LearnsSpecialCasesFromTheTreebank) {
  const auto& rules = tiny_tokenizer().rules();
  EXPECT_EQ(rules.special_cases.count("gonna"), 1u);
  // The pieces are byte lengths that must add up to the chunk: "gon" plus "na" is 3 + 2 = 5, the
  // length of "gonna".
  EXPECT_EQ(rules.special_cases.at("gonna"), (std::vector<uint32_t>{3, 2}));
  // Built-in rules alone keep "gonna" whole.
  EXPECT_EQ(Tokenizer().split("gonna"), (std::vector<std::string>{"gonna"}));
}

// The sentences of `conllu`, `copies` times over.
std::vector<ConlluSentence> sentences_of(const std::string& conllu, int copies) {
  std::vector<ConlluSentence> sentences;
  for (int copy = 0; copy < copies; ++copy) {
    // A fresh stream and reader for each copy, since a reader consumes its input.
    std::istringstream in(conllu);
    ConlluReader reader(in, "test.conllu");
    ConlluSentence s;
    while (reader.next(s)) sentences.push_back(s);
  }
  return sentences;
}

// The tokens of `text`, each as "text" or, first of a multiword token, "[written] text".
std::vector<std::string> shown_tokens(const Tokenizer& t, const std::string& text) {
  Doc doc;
  t.tokenize(text, doc);
  std::vector<std::string> shown;
  // mwt_words is set on the first word of a multiword token, and that token carries the written
  // form in mwt_text.
  for (const auto& tok : doc.tokens)
    shown.push_back(tok.mwt_words ? "[" + tok.mwt_text + "] " + tok.text : tok.text);
  return shown;
}

TEST(Tokenizer, LearnsMultiwordTokens) {
  // "du" is always a range, "des" mostly an article (a range or a word by its context);
  // "don't" and "Bush's" are ranges whose words spell them.
  const std::string conllu =
      "1-2\tdu\t_\t_\t_\t_\t_\t_\t_\t_\n1\tde\t_\t_\t_\t_\t_\t_\t_\t_\n"
      "2\tle\t_\t_\t_\t_\t_\t_\t_\t_\n3\tpain\t_\t_\t_\t_\t_\t_\t_\t_\n"
      "4-5\tdes\t_\t_\t_\t_\t_\t_\t_\t_\n4\tde\t_\t_\t_\t_\t_\t_\t_\t_\n"
      "5\tles\t_\t_\t_\t_\t_\t_\t_\t_\n6\tdes\t_\t_\t_\t_\t_\t_\t_\t_\n"
      "7\tdes\t_\t_\t_\t_\t_\t_\t_\t_\n\n"
      "1-2\tdon't\t_\t_\t_\t_\t_\t_\t_\t_\n1\tdo\t_\t_\t_\t_\t_\t_\t_\t_\n"
      "2\tn't\t_\t_\t_\t_\t_\t_\t_\t_\n3-4\tBush's\t_\t_\t_\t_\t_\t_\t_\t_\n"
      "3\tBush\t_\t_\t_\t_\t_\t_\t_\t_\n4\t's\t_\t_\t_\t_\t_\t_\t_\t_\n\n";
  std::ostringstream log;
  // Two copies of the treebank, so each range and each word is seen at least twice.
  const Tokenizer t = Tokenizer::train(sentences_of(conllu, 2), log);
  EXPECT_EQ(
      t.rules().multiword_tokens,
      (MultiwordMap{{"bush's", {"bush", "'s"}},
                    {"des", {"de", "les"}},
                    {"don't", {"do", "n't"}},
                    {"du", {"de", "le"}}}));
  // Only "des" appears both as a range and as a plain word, so it alone needs a choice by context;
  // "du" is always a range.
  EXPECT_EQ(t.rules().multiword_choice.forms(), std::vector<std::string>{"des"});
  // These are the ends of ranges whose words spell the written form, and they let unseen forms
  // such as "Obama's" and "doesn't" be cut.
  EXPECT_EQ(t.rules().multiword_clitics, (std::vector<std::string>{"'s", "n't"}));

  const std::string text = "Du pain, DU PAIN et des pommes du. Obama's dog doesn't";
  Doc doc;
  t.tokenize(text, doc);
  const std::vector<std::string> shown = shown_tokens(t, text);
  std::string rebuilt;
  for (size_t i = 0; i < doc.tokens.size();) {
    // written_token gives the written form and how many tokens it covers, e.g. "Du" and 2 for
    // "[Du] De", "le". The blank after it is read from the last covered token.
    const auto [written, count] = parlune::written_token(doc.tokens, i);
    i += count;
    rebuilt += written + (doc.tokens[i - 1].space_after ? " " : "");
  }
  // The words keep the case of the text: "DU" becomes "DE", "LE".
  EXPECT_EQ(shown,
            (std::vector<std::string>{"[Du] De", "le", "pain", ",", "[DU] DE", "LE", "PAIN", "et",
                                      "des", "pommes", "[du] de", "le", ".", "[Obama's] Obama",
                                      "'s", "dog", "[doesn't] does", "n't"}));
  EXPECT_EQ(rebuilt, text);
  EXPECT_EQ(doc.is_space.size(), doc.tokens.size());
}

// One CoNLL-U sentence of plain words: blanks between "words" separate them, "|" joins two
// words without a blank ("l'|homme").
std::string sentence_of(const std::string& words) {
  // For example, "l'|homme" gives "1 l'" with SpaceAfter=No and "2 homme" with "_" in the MISC
  // column.
  std::string out;
  std::istringstream in(words);
  std::string chunk;
  int id = 0;
  // Extraction with >> splits on white space, so blanks only separate chunks and never enter a
  // form.
  while (in >> chunk) {
    for (size_t from = 0;;) {
      const size_t bar = chunk.find('|', from);
      const bool last = bar == std::string::npos;
      out += std::to_string(++id) + "\t" +
             chunk.substr(from, last ? std::string::npos : bar - from) + "\t_\t_\t_\t_\t_\t_\t_\t" +
             (last ? "_" : "SpaceAfter=No") + "\n";
      // Only the last piece of a chunk is followed by a blank in the text; the pieces before it
      // get SpaceAfter=No.
      if (last) break;
      from = bar + 1;
    }
  }
  return out + "\n";
}

TEST(Tokenizer, LearnsWhichCharactersJoinOrSplitWords) {
  const struct {
    const char* name;
    std::string treebank;  // sentences of sentence_of(), each line one sentence
    std::string text;
    std::vector<std::string> tokens;
  } cases[] = {
      {"words joined, ranges split",
       "Saint-Denis et Paris-Nord\nle vice-président a 20|-|30 ans\n",
       "porte-clés 1990-1995 Saint-Denis",
       {"porte-clés", "1990", "-", "1995", "Saint-Denis"}},
      {"words split, case endings after numbers joined",
       "long|-|term plans\nin 1990-ben and 2000-re , in 5-ös\n",
       "short-term 1995-ben",
       {"short", "-", "term", "1995-ben"}},
      {"underscores join, final punctuation split",
       "podle §_1_odst._2 a §_4_odst._3 , §_5_písm._a)|, ne\n",
       "podle §_25_odst._3, a_b.",
       {"podle", "§_25_odst._3", ",", "a_b", "."}},
      {"character references split off",
       "Челси|&#39;&#39; и Зевс|&#39;&#39; , a &amp; b\n",
       "Атлас&#39;&#39; и",
       {"Атлас", "&#39;&#39;", "и"}},
      {"articles ending in a hyphen split off words and numbers, other hyphens join",
       "fil-|qalba tal-|Partit\nwara l-|leader ta l-|1880 , Saint-Denis u Jean-Paul\n",
       "Fil-Partit tal-qalba l-1990 Saint-Paul",
       {"Fil-", "Partit", "tal-", "qalba", "l-", "1990", "Saint-Paul"}},
      {"a prefix clitic alone keeps its hyphen",
       "fil-|qalba tal-|Partit , tal-|qalba\n",
       "fil- u tal-.",
       {"fil-", "u", "tal-", "."}},
      {"articles that take the first letter of their word",
       "għar-|riħ u għax-|xjuħ , għall-|ħabta , Saint-Denis u Jean-Paul\n",
       "Għaż-żmien għas-sena għad-dar għad-bieb",
       {"Għaż-", "żmien", "għas-", "sena", "għad-", "dar", "għad-bieb"}},
      {"runs of periods split where the treebank splits them",
       "wstydzę|.|.|. Bardzo|.|.|. proszę|!|!\n",
       "Nie wiem... Tak?! Inc..",
       {"Nie", "wiem", ".", ".", ".", "Tak", "?", "!", "Inc.", "."}},
      {"runs of periods kept where the treebank keeps them",
       "wait|... what|?! ok|...\n",
       "Well... so?!",
       {"Well", "...", "so", "?!"}},
      {"hyphens ending or beginning a word kept on it",
       "Nord- och Syd- , läs- och -sarjassa , -tallilla och -vuotiaille\n",
       "Väst- och -sarjana",
       {"Väst-", "och", "-sarjana"}},
      {"hyphens ending or beginning a word split off",
       "pre|- and post|- war , -|under and -|over\n",
       "in- and -out",
       {"in", "-", "and", "-", "out"}},
      {"dashes between digits join them where the treebank joins them",
       "tulos 2–1 ja 600–800 , 3–2\n",
       "voitti 4–0 ja 5 – 6",
       {"voitti", "4–0", "ja", "5", "–", "6"}},
      {"words after a hyphen that keep it where hyphens split",
       "nevznikla-li a stanoví-li , long|-|term , well|-|known , big|-|city\n",
       "Požaduje-li short-term",
       {"Požaduje-li", "short", "-", "term"}},
      {"final apostrophes kept on the word",
       "ta' Muscat , prijorita'|, nisma' u jitfa'\n",
       "kredibilta', ta' Alla",
       {"kredibilta'", ",", "ta'", "Alla"}},
      {"final apostrophes split off",
       "the students|' books and the dogs|' food , boys|'\n",
       "the girls' room",
       {"the", "girls", "'", "room"}},
      {"ranges joined, words split",
       "pages 20-30 and 4-5\nthe long|-|term plans\n",
       "on pages 6-7 , well-known",
       {"on", "pages", "6-7", ",", "well", "-", "known"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string conllu;
    std::istringstream lines(c.treebank);
    // Each line of the case's treebank text becomes one sentence.
    for (std::string line; std::getline(lines, line);) conllu += sentence_of(line);
    std::ostringstream log;
    // Two copies of each treebank; split returns just the token texts.
    EXPECT_EQ(Tokenizer::train(sentences_of(conllu, 2), log).split(c.text), c.tokens);
  }
}

TEST(Tokenizer, DecidesAmbiguousMultiwordTokensByTheWordsAround) {
  // "des" is mostly "de les", but an article after "avec", after a verb, and at the start.
  auto range = [](const std::string& before, const std::string& after) {
    // One sentence of four words: `before`, the range "des" covering "de" and "les", then `after`.
    return "1\t" + before + "\t_\t_\t_\t_\t_\t_\t_\t_\n2-3\tdes\t_\t_\t_\t_\t_\t_\t_\t_\n" +
           "2\tde\t_\t_\t_\t_\t_\t_\t_\t_\n3\tles\t_\t_\t_\t_\t_\t_\t_\t_\n4\t" + after +
           "\t_\t_\t_\t_\t_\t_\t_\t_\n\n";
  };
  // In this data "des" is a range four times and a plain word three times, after "avec", after a
  // verb and at the start of a sentence.
  const std::string conllu = range("près", "maisons") + range("plupart", "gens") +
                             range("parle", "villes") + range("loin", "villes") +
                             sentence_of("avec des amis") + sentence_of("il mange des pommes") +
                             sentence_of("Des gens viennent");
  std::ostringstream log;
  const Tokenizer t = Tokenizer::train(sentences_of(conllu, 2), log);
  EXPECT_EQ(t.rules().multiword_choice.forms(), std::vector<std::string>{"des"});
  const struct {
    std::string text;
    std::vector<std::string> tokens;
  } cases[] = {
      {"Avec des amis", {"Avec", "des", "amis"}},
      {"elle mange des pommes", {"elle", "mange", "des", "pommes"}},
      {"Des amis", {"Des", "amis"}},
      {"près des villes", {"près", "[des] de", "les", "villes"}},
      {"Près des maisons", {"Près", "[des] de", "les", "maisons"}},
      {"la plupart des gens", {"la", "plupart", "[des] de", "les", "gens"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shown_tokens(t, c.text), c.tokens) << c.text;
  }
}

TEST(Tokenizer, SplitsUnseenWordsThatEndInClitics) {
  auto range = [](const std::string& written, const std::string& host, const std::string& clitic) {
    return "1-2\t" + written + "\t_\t_\t_\t_\t_\t_\t_\t_\n1\t" + host +
           "\t_\t_\t_\t_\t_\t_\t_\t_\n2\t" + clitic + "\t_\t_\t_\t_\t_\t_\t_\t_\n\n";
  };
  // Its words "suelo" and "pelo" end in "lo" but are seen whole, which counts against a rule that
  // would cut "lo" off.
  std::string conllu = sentence_of("el suelo y el pelo");
  for (const char* verb : {"hacer", "comer", "beber"})
    conllu += range(verb + std::string("lo"), verb, "lo");
  for (const char* stem : {"dici", "hac", "com"})
    conllu += range(stem + std::string("iéndole"), stem + std::string("iendo"), "le");
  for (const char* verb : {"situa", "chama", "torna"})
    conllu += range(verb + std::string("-se"), verb, "se");
  // Tokens without a range: Polish past tense and its person ending.
  conllu += sentence_of("zrobił|em to , pisał|em dom , czytał|em , mam dom");
  std::ostringstream log;
  const Tokenizer t = Tokenizer::train(sentences_of(conllu, 2), log);
  const struct {
    std::string text;
    std::vector<std::string> tokens;
  } cases[] = {
      {"Zjadłem dom", {"Zjadł", "em", "dom"}},            // tokens of their own, cut from the text
      {"venderlo", {"[venderlo] vender", "lo"}},          // spelled: cut from the text
      {"Poniéndole", {"[Poniéndole] Poniendo", "le"}},    // the host's accent goes
      {"Encontra-se", {"[Encontra-se] Encontra", "se"}},  // a hyphen before the clitic
      {"suelo modelo", {"suelo", "modelo"}},              // seen whole; a rule too weak
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shown_tokens(t, c.text), c.tokens) << c.text;
  }
}

TEST(Tokenizer, KeepsAbbreviationsWholeWhereverTheyStand) {
  // The treebank lets "p.m" and "etc" end sentences before a period; the lexicon lists "Calif.".
  const std::string conllu =
      "1\tat\t_\t_\t_\t_\t_\t_\t_\t_\n2\t5\t_\t_\t_\t_\t_\t_\t_\t_\n"
      "3\tp.m\t_\t_\t_\t_\t_\t_\t_\tSpaceAfter=No\n4\t.\t_\t_\t_\t_\t_\t_\t_\t_\n\n"
      "1\tpens\t_\t_\t_\t_\t_\t_\t_\t_\n2\tetc\t_\t_\t_\t_\t_\t_\t_\tSpaceAfter=No\n"
      "3\t.\t_\t_\t_\t_\t_\t_\t_\t_\n\n";
  std::vector<ConlluSentence> sentences;
  // Three copies, so each abbreviation ending a sentence is seen three times.
  for (int copy = 0; copy < 3; ++copy) {
    std::istringstream in(conllu);
    ConlluReader reader(in, "en.conllu");
    ConlluSentence s;
    while (reader.next(s)) sentences.push_back(s);
  }
  Lexicon lexicon;
  lexicon.entries = {{"Calif.", "NNP", "Calif."}};
  std::ostringstream log;
  const Tokenizer t = Tokenizer::train(sentences, lexicon, log);
  // "p.m." stays whole both before a comma and mid-sentence, and "Calif." stays whole at the end
  // of the text.
  EXPECT_EQ(t.split("at 5 p.m. or 5 p.m., pens etc. in Calif. and Calif."),
            (std::vector<std::string>{"at", "5", "p.m.", "or", "5", "p.m.", ",", "pens", "etc.",
                                      "in", "Calif.", "and", "Calif."}));
}

TEST(Tokenizer, LearnsClitics) {
  // Elided articles split off the front, pronouns after a hyphen off the end; "aujourd'hui"
  // is one word.
  const std::string conllu =
      "1\tl'\t_\t_\t_\t_\t_\t_\t_\tSpaceAfter=No\n2\thomme\t_\t_\t_\t_\t_\t_\t_\t_\n"
      "3\tdit\t_\t_\t_\t_\t_\t_\t_\tSpaceAfter=No\n4\t-il\t_\t_\t_\t_\t_\t_\t_\t_\n"
      "5\taujourd'hui\t_\t_\t_\t_\t_\t_\t_\t_\n\n";
  std::vector<ConlluSentence> sentences;
  for (int copy = 0; copy < 2; ++copy) {
    std::istringstream in(conllu);
    ConlluReader reader(in, "fr.conllu");
    ConlluSentence s;
    while (reader.next(s)) sentences.push_back(s);
  }
  std::ostringstream log;
  const Tokenizer t = Tokenizer::train(sentences, log);
  // Only "-il" is learnt as a clitic, so "dit-elle" splits at the hyphen and "a-t-il" gives "a",
  // "-", "t", "-il".
  EXPECT_EQ(t.split("L'amie dit-elle aujourd'hui, l'art a-t-il"),
            (std::vector<std::string>{"L'", "amie", "dit", "-", "elle", "aujourd'hui", ",", "l'",
                                      "art", "a", "-", "t", "-il"}));
  EXPECT_EQ(t.split("dit-il"), (std::vector<std::string>{"dit", "-il"}));
  // English text keeps its own: no prefix clitics are learnt from it.
  EXPECT_TRUE(tiny_tokenizer().rules().prefix_clitics.empty());
}

TEST(Tokenizer, SavedRulesLoadBackUnchanged) {
  parlune::test::TempDir dir;
  // save_component writes into the temporary folder, and TempDir removes the folder when the test
  // ends.
  save_component(tiny_tokenizer(), dir.path().string());
  const auto loaded = load_tokenizer(dir.path().string());
  for (const Case& c : kCases)
    EXPECT_EQ(loaded->split(c.text), tiny_tokenizer().split(c.text)) << c.name;
}

// Every option is a field of the file: a tokenizer reads back exactly what it wrote.
TEST(Tokenizer, EveryOptionIsWrittenAndReadBack) {
  TokenizerRules rules = TokenizerRules::defaults();
  rules.prefix_clitics = {"l'"};
  rules.assimilating_prefixes = {"għa"};
  rules.special_cases["gonna"] = {3, 2};
  rules.multiword_tokens["des"] = {"de", "les"};
  rules.multiword_clitics = {"'s"};
  // Two bits of the hyphen set are on, so the test checks a value other than none and all.
  rules.joining_hyphens = 0x5;
  rules.joining_underscores = true;
  rules.character_references = true;
  rules.split_punctuation_runs = true;
  rules.final_apostrophes = true;
  rules.final_hyphens = true;
  rules.initial_hyphens = true;
  rules.joining_digit_dashes = true;
  rules.hyphen_suffixes = {"li"};
  rules.clitic_chains = common_clitic_chains("it");
  rules.clitic_chains.exceptions = {"cautele"};
  // The clitic rule key joins two parts with a tab, the shape the valid cases of the bad-rule test
  // also use.
  rules.clitic_rules["lo\tr"] = {"r", {"lo"}};
  rules.clitic_exceptions = {"pelo"};
  rules.token_rules["em\tł"] = {"ł", {"em"}};
  rules.token_rule_exceptions = {"ziem"};
  BinaryWriter written;
  Tokenizer(rules).write(written);
  const auto read =
      read_component_image("tokenizer", component_image("tokenizer", written), "tokenizer.bin");
  BinaryWriter again;
  read->write(again);
  // Writing what was read must give the same bytes, so no field is dropped or altered; the field
  // checks below only make a failure easier to read.
  EXPECT_EQ(component_image("tokenizer", again), component_image("tokenizer", written));
  const auto& r = dynamic_cast<const Tokenizer&>(*read).rules();
  EXPECT_EQ(r.joining_hyphens, 0x5u);
  EXPECT_TRUE(r.joining_underscores);
  EXPECT_TRUE(r.character_references);
  EXPECT_TRUE(r.split_punctuation_runs);
  EXPECT_TRUE(r.final_apostrophes);
  EXPECT_TRUE(r.final_hyphens);
  EXPECT_TRUE(r.initial_hyphens);
  EXPECT_TRUE(r.joining_digit_dashes);
  EXPECT_EQ(r.hyphen_suffixes, rules.hyphen_suffixes);
  EXPECT_EQ(r.prefix_clitics, rules.prefix_clitics);
  EXPECT_EQ(r.assimilating_prefixes, rules.assimilating_prefixes);
  EXPECT_EQ(r.multiword_tokens, rules.multiword_tokens);
}

TEST(Tokenizer, RefusesFilesOfAnotherFormat) {
  BinaryWriter w;
  tiny_tokenizer().write(w);
  for (uint32_t format : {0u, 3u, 5u}) {
    try {
      // The same payload is wrapped under each of these format numbers, and the error must name
      // the number that was given.
      read_component_image("tokenizer", w.image("TOKN", format), "tokenizer.bin");
      ADD_FAILURE() << "no error for format " << format;
    } catch (const parlune::Error& e) {
      EXPECT_NE(std::string(e.what()).find("format version " + std::to_string(format)),
                std::string::npos)
          << e.what();
    }
  }
}

TEST(Tokenizer, RejectsSpecialCasesThatDoNotAddUp) {
  struct Bad {
    const char* name;
    std::string chunk;
    std::vector<uint32_t> pieces;
  } cases[] = {
      {"too short", "abc", {1, 1}},
      {"too long", "abc", {2, 2}},
      {"empty piece", "abc", {0, 3}},
      {"inside a character", "é", {1, 1}},
  };
  // Each piece must be a nonzero byte count, the pieces must add up to the chunk, and no cut may
  // fall inside a UTF-8 character: "é" is two bytes, so {1, 1} adds up but still cuts it.
  for (const Bad& b : cases) {
    SCOPED_TRACE(b.name);
    TokenizerRules rules;
    rules.special_cases[b.chunk] = b.pieces;
    expect_damaged(rules);
  }
}

TEST(Tokenizer, RejectsBadCliticRules) {
  const struct {
    const char* name;
    std::string key;
    CliticRule rule;
  } cases[] = {
      {"no host ending part", "lo", {"", {"lo"}}},
      {"no clitics", "lo\ter", {"er", {}}},
      {"empty clitic", "lo\ter", {"er", {""}}},
      {"too many clitics", "lo\ter", {"er", std::vector<std::string>(8, "lo")}},
      {"long host ending", "lo\ter", {std::string(65, 'a'), {"lo"}}},
      {"invalid UTF-8", "lo\t\xC3", {"er", {"lo"}}},
  };
  // Each case puts one bad rule into otherwise default-constructed rules, so that rule alone is
  // what gets refused.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TokenizerRules rules;
    rules.clitic_rules[c.key] = c.rule;
    expect_damaged(rules);
  }
}

TEST(Tokenizer, RejectsUnknownHyphenKinds) {
  TokenizerRules rules;
  // 16 sets a bit outside the known hyphen kinds.
  rules.joining_hyphens = 16;
  expect_damaged(rules);
}

TEST(Tokenizer, RejectsBadMultiwordTokens) {
  // A multiword token needs at least two words, as the "one word" case shows; nine words is over
  // the limit.
  const std::vector<std::string> nine(9, "a");
  const struct {
    const char* name;
    std::string written;
    std::vector<std::string> words;
  } cases[] = {
      {"one word", "du", {"du"}},
      {"too many words", "aaaaaaaaa", nine},
      {"empty word", "du", {"de", ""}},
      {"empty token", "", {"de", "le"}},
      {"invalid UTF-8", "d\xC3", {"de", "le"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TokenizerRules rules;
    rules.multiword_tokens[c.written] = c.words;
    expect_damaged(rules);
  }
}

TEST(Tokenizer, ReadsTypographicApostrophesLikePlainOnes) {
  // Clitics, multiword tokens and special cases learnt with "'" also cut words written with
  // ’, ‘ or ʼ; the tokens keep the text as written.
  const std::string conllu =
      "1\tl'\t_\t_\t_\t_\t_\t_\t_\tSpaceAfter=No\n2\thomme\t_\t_\t_\t_\t_\t_\t_\t_\n"
      "3\taujourd'hui\t_\t_\t_\t_\t_\t_\t_\t_\n"
      "4-5\tdon't\t_\t_\t_\t_\t_\t_\t_\t_\n4\tdo\t_\t_\t_\t_\t_\t_\t_\t_\n"
      "5\tn't\t_\t_\t_\t_\t_\t_\t_\t_\n6-7\tBush's\t_\t_\t_\t_\t_\t_\t_\t_\n"
      "6\tBush\t_\t_\t_\t_\t_\t_\t_\t_\n7\t's\t_\t_\t_\t_\t_\t_\t_\t_\n"
      "8\ty'\t_\t_\t_\t_\t_\t_\t_\tSpaceAfter=No\n9\tall\t_\t_\t_\t_\t_\t_\t_\t_\n"
      "10\t't\t_\t_\t_\t_\t_\t_\t_\tSpaceAfter=No\n11\tis\t_\t_\t_\t_\t_\t_\t_\t_\n\n";
  std::ostringstream log;
  // Two copies; "'t" followed by "is" with SpaceAfter=No makes "'tis" a mined special case.
  const Tokenizer t = Tokenizer::train(sentences_of(conllu, 2), log);
  const struct {
    std::string text;
    std::vector<std::string> tokens;
  } cases[] = {
      {"L\u2019amie aujourd\u2019hui", {"L\u2019", "amie", "aujourd\u2019hui"}},
      {"l\u02BCart", {"l\u02BC", "art"}},
      {"Obama\u2019s dog doesn\u2019t", {"[Obama\u2019s] Obama", "\u2019s", "dog",
                                         "[doesn\u2019t] does", "n\u2019t"}},
      {"Y\u2019all", {"Y\u2019", "all"}},
      {"\u2019Tis", {"\u2019T", "is"}},  // a special case
      {"\u2018l\u2019homme\u2019", {"\u2018", "l\u2019", "homme", "\u2019"}},
  };
  for (const auto& c : cases) {
    // Each match uses the typographic apostrophe in place of "'", yet the token keeps the
    // character as written.
    EXPECT_EQ(shown_tokens(t, c.text), c.tokens) << c.text;
  }
}

TEST(Tokenizer, SplitsTypographicPunctuation) {
  const struct {
    std::string text;
    std::vector<std::string> tokens;
  } cases[] = {
      {"\u201EIch rufe dich an.\u201C", {"\u201E", "Ich", "rufe", "dich", "an", ".", "\u201C"}},
      {"\u00ABOui\u00BB, dit-il", {"\u00AB", "Oui", "\u00BB", ",", "dit", "-", "il"}},
      {"one\u2014two\u2015three", {"one", "\u2014", "two", "\u2015", "three"}},
      {"wait\u2026 what", {"wait", "\u2026", "what"}},
      {"a\u00A0b\u2009c", {"a", "\u00A0", "b", "\u2009", "c"}},
  };
  for (const auto& c : cases) {
    // The tiny English tokenizer learnt no prefix clitics, so "dit-il" splits at the hyphen into
    // three tokens.
    EXPECT_EQ(tiny_tokenizer().split(c.text), c.tokens) << c.text;
  }
}

TEST(Tokenizer, KeepsOrdinalsWholeWhereTheTreebankDoes) {
  // German writes "3." as one token; English splits the period off a number. A number that
  // ends a German sentence as "3" "." leaves "am 3. Mai" whole.
  const std::string ordinals = sentence_of("am 3. Mai und am 4. Juni , den 12. Juli") +
                               sentence_of("im 19. Jahrhundert") + sentence_of("es war 1990|.") +
                               sentence_of("er kam am 3|.");
  const std::string numbers = sentence_of("in 1990|. and 3|.") + sentence_of("page 4|.");
  std::ostringstream log;
  const Tokenizer de = Tokenizer::train(sentences_of(ordinals, 1), log);
  const Tokenizer en = Tokenizer::train(sentences_of(numbers, 1), log);
  // "17." stays whole before a word, while "2024." at the end of the text still loses its period.
  EXPECT_EQ(de.split("Am 17. Juni 2024."),
            (std::vector<std::string>{"Am", "17.", "Juni", "2024", "."}));
  EXPECT_EQ(de.split("Am 3. Mai"), (std::vector<std::string>{"Am", "3.", "Mai"}));
  // The English treebank always splits the period off a number, so "17." is split.
  EXPECT_EQ(en.split("on page 17."), (std::vector<std::string>{"on", "page", "17", "."}));
}

TEST(Tokenizer, KnowsTheCommonAbbreviationsAndCliticsOfItsLanguage) {
  // Nothing in the treebank but plain sentences; each language has its own list, and the
  // English one ("sen.") is no other language's.
  const std::string conllu = sentence_of("tämä on kirja|.") + sentence_of("näin sen|.");
  const struct {
    const char* lang;
    std::string text;
    std::vector<std::string> tokens;
  } cases[] = {
      {"it", "il sig. Rossi", {"il", "sig.", "Rossi"}},
      {"sv", "kl. 8 i dag", {"kl.", "8", "i", "dag"}},
      {"de", "z.B. heute", {"z.B.", "heute"}},
      {"fi", "Näin sen.", {"Näin", "sen", "."}},
      {"en", "Sen. Smith", {"Sen.", "Smith"}},
      // French inversion and imperatives: the pronouns after hyphens.
      {"fr", "Vas-tu a-t-elle donne-le-moi", {"Vas", "-tu", "a", "-t-elle", "donne", "-le", "-moi"}},
  };
  // Every language trains on the same plain Finnish sentences, so the abbreviations and clitics
  // come only from the language code in the lexicon. "sen." therefore splits for Finnish even
  // though "Sen." is an English abbreviation.
  for (const auto& c : cases) {
    Lexicon lexicon;
    lexicon.lang = c.lang;
    std::ostringstream log;
    EXPECT_EQ(Tokenizer::train(sentences_of(conllu, 1), lexicon, log).split(c.text), c.tokens)
        << c.lang << ": " << c.text;
  }
}
