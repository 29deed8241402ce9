#include <gtest/gtest.h>

#include <sstream>

#include "base/text_features.h"
#include "lemmatizer/lemma_rules.h"
#include "lemmatizer/lemmatizer.h"
#include "test_support.h"
#include "test_tiny_treebank.h"

using namespace parlune::detail;
using parlune::test::make_doc;
using parlune::test::tiny_treebank;

TEST(Lemmatizer, KnownUnseenAndProperNounForms) {
  std::ostringstream log;
  auto treebank = tiny_treebank();
  auto lemmatizer = Lemmatizer::train(treebank, treebank, log);
  auto loaded = parlune::test::round_trip(*lemmatizer);

  struct Case {
    std::string form, tag, pos, lemma;
  } cases[] = {
      {"went", "VBD", "VERB", "go"},         // irregular, by lookup
      {"Went", "VBD", "VERB", "go"},         // capitalised known form
      {"The", "DT", "DET", "the"},           // sentence-initial closed-class word
      {"birds", "NNS", "NOUN", "bird"},      // known regular form
      {"rats", "NNS", "NOUN", "rat"},        // unseen: edit script from the suffix
      {"Rats", "NNS", "NOUN", "rat"},        // unseen and capitalised
      {"jumps", "VBZ", "VERB", "jump"},      // unseen verb
      {"Berlin", "NNP", "PROPN", "Berlin"},  // unseen proper noun keeps its case
      {"Anna", "NNP", "PROPN", "Anna"},
      {"dogs", "", "", "dog"},       // no tagger: lookup by form alone
      {"cats", "", "NOUN", "cat"},   // coarse POS only
      {"  ", "_SP", "SPACE", "  "},  // white space is its own lemma
  };
  for (const Lemmatizer* l : {lemmatizer.get(), loaded.get()}) {
    for (const auto& c : cases) {
      Doc doc = make_doc({c.form});
      doc.tokens[0].tag = c.tag;
      doc.tokens[0].pos = c.pos;
      l->process(doc);
      EXPECT_EQ(doc.tokens[0].lemma, c.lemma) << c.form << " " << c.tag;
    }
  }
  EXPECT_TRUE(lemmatizer->labels().empty());
}

TEST(LemmaRules, DeriveAndApplyRoundTrip) {
  struct Case {
    std::string form, lemma;
    bool lower;
    uint32_t strip;
    std::string append;
  } cases[] = {
      {"studies", "study", true, 3, "y"},  {"The", "the", true, 0, ""},
      {"Paris", "Paris", false, 0, ""},    {"went", "go", true, 4, "go"},
      {"Häuser", "Haus", false, 5, "aus"}, {"ÉTÉS", "été", true, 1, ""},
  };
  for (const auto& c : cases) {
    EditScript s = derive_script(c.form, c.lemma);
    EXPECT_EQ(s.lower, c.lower) << c.form;
    EXPECT_EQ(s.strip, c.strip) << c.form;
    EXPECT_EQ(s.append, c.append) << c.form;
    std::string out;
    ASSERT_TRUE(apply_script(s, c.form, lower_utf8(c.form), out));
    EXPECT_EQ(out, c.lemma);
  }
  std::string out;
  EXPECT_FALSE(apply_script(EditScript{true, 5, ""}, "abc", "abc", out));
}

TEST(LemmaRules, PlausibleLemmas) {
  struct Case {
    const char* form;
    const char* lemma;
    bool plausible;
  } cases[] = {
      {"went", "go", true},
      {"n't", "not", true},
      {"PM", "p.m.", true},
      {"m", "million", true},
      {"“", "\"", true},
      {"geese", "goose", true},
      {"Ken", "KenRice@ENRON", false},  // a name glued to an e-mail address
      {"Compaq.com", "compaq.com-notebook.url", false},
      {"BILL", "BILLMontgomery", false},  // far longer than the word it starts with
      {"two", "2", false},                // a digit the word lacks
      {"word", "", false},
      {"a b", "a b", false},
  };
  for (const auto& c : cases) EXPECT_EQ(plausible_lemma(c.form, c.lemma), c.plausible) << c.form;
}

// The lemma-table check of model building: implausible treebank or lexicon lemmas never
// reach the tables; lexicon lemmas fill in irregular forms.
TEST(Lemmatizer, TablesHoldOnlyPlausibleLemmas) {
  auto treebank = tiny_treebank();
  for (int copy = 0; copy < 3; ++copy) {
    ConlluSentence leak = treebank[0];
    leak.lines[0].cols[FORM] = "Ken";
    leak.lines[0].cols[LEMMA] = "KenRice@ENRON";
    leak.lines[0].cols[UPOS] = "PROPN";
    leak.lines[0].cols[XPOS] = "GW";
    treebank.push_back(leak);
  }
  Lexicon lexicon;
  lexicon.entries = {{"geese", "NNS", "goose"}, {"oxen", "NNS", "ox"}, {"bill", "NN", "bill@x"}};
  std::ostringstream log;
  auto lemmatizer = Lemmatizer::train(treebank, treebank, lexicon, log);
  struct Case {
    const char* form;
    const char* tag;
    const char* lemma;
  } cases[] = {
      {"Ken", "GW", "Ken"},      {"BILL", "GW", "BILL"},    {"bill", "NN", "bill"},
      {"geese", "NNS", "goose"}, {"Geese", "NNS", "goose"}, {"oxen", "NNS", "ox"},
      {"rats", "NNS", "rat"},
  };
  for (const auto& c : cases) {
    Doc doc = make_doc({c.form});
    doc.tokens[0].tag = c.tag;
    lemmatizer->process(doc);
    EXPECT_EQ(doc.tokens[0].lemma, c.lemma) << c.form << " " << c.tag;
  }
  EXPECT_NE(log.str().find("3 implausible treebank lemmas left out"), std::string::npos)
      << log.str();
}
