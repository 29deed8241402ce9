/*
 * Checks that the tag-set tables read without errors, and that explain(label, lang) turns labels
 * of many languages and tag-set styles into plain-English explanations. Compound labels join their
 * parts: "|" features with "; ", "+" pieces with " + ", and comma or "/" alternatives with " or ".
 * Any unknown part leaves the whole label without an explanation, never a partial one. It also
 * checks that every tagger label of the tiny model and every universal POS label can be explained
 * with no language given.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/tag_set.h"
#include "parlune/nlp.h"
#include "test_support.h"

// Comparing against an empty vector makes gtest print every reported problem on failure; the
// non-empty check keeps the test from passing when no tables were read at all.
TEST(Glossary, EveryTableReads) {
  EXPECT_EQ(parlune::detail::tag_set_errors(), std::vector<std::string>());
  EXPECT_FALSE(parlune::detail::tag_sets().empty());
}

TEST(Glossary, ExplainsLabelsOfEachTagSet) {
  // A label with one unknown feature or value, such as "Number=Foo" after a known "POS=NOUN", must
  // give "" for the whole label, not the explanation of the known part.
  struct Case {
    const char* lang;
    const char* label;
    // An empty explanation and no explanation look the same here, because the result goes through
    // value_or("").
    const char* explanation;  // "" for none
  } cases[] = {
      {"en", "NOUN", "noun"},
      {"en", "_SP", "white space"},
      {"en", "SPACE", "white space"},
      {"en", "-LRB-", "left round bracket"},
      {"en", "HYPH", "punctuation mark, hyphen"},
      {"en", "VBZ", "verb, 3rd person singular present"},
      {"en", "Number=Sing", "number: singular"},
      {"en", "POS=NOUN|Number=Plur", "noun; number: plural"},
      {"cs", "Case=Gen|Gender=Fem|Number=Sing|Polarity=Pos",
       "case: genitive; gender: feminine; number: singular; polarity: positive"},
      {"fi", "Number[psor]=Sing|Person[psor]=3",
       "possessor's number: singular; possessor's person: third"},
      {"es", "PronType=Int,Rel", "pronoun type: interrogative or relative"},
      {"sv", "NOUN", "noun"},
      {"de", "POS=PUNCT", "punctuation"},
      {"sv", "NN|UTR|SIN|IND|NOM", "noun, common gender, singular, indefinite, nominative"},
      {"sv", "JJ|POS|UTR/NEU|PLU|IND/DEF|NOM",
       "adjective, positive, common gender or neuter, plural, indefinite or definite, nominative"},
      {"sv", "HP|-|-|-", "interrogative or relative pronoun"},
      {"cs", "NNFS2-----A----", "noun, feminine, singular, genitive, affirmative"},
      {"cs", "VB-S---3P-AA---",
       "verb, present or future form, singular, third person, present, affirmative, active"},
      {"hr", "Vmp-sm", "verb, main, participle, singular, masculine"},
      {"pl", "praet:sg:m1:perf",
       "verb, l-participle (past form), singular, masculine personal, perfective"},
      {"id", "ASP+PS3", "adjective, singular, positive + pronoun, singular, third person"},
      {"de", "PTKZU", "\"zu\" before infinitive"},
      {"de", "#", ""},
      {"en", "#", "symbol, number sign"},
      {"ko", "NNG+JKO", "common noun + object case particle"},
      {"ko", "VV+EP+EF", "verb + pre-final ending (tense, honorific) + final ending"},
      {"vi", "Nc", "classifier noun"},
      {"vi", "PRE", "preposition"},
      {"cy", "verbnoun", "verb-noun (the Welsh infinitive)"},
      {"cy", "Mutation=SM", "initial consonant mutation: soft mutation"},
      {"mt", "PREP_DEF", "preposition fused with the definite article (\"fil-\", \"mal-\")"},
      {"hy", "Distance=Prox", "distance (of a demonstrative): near the speaker"},
      // Unknown labels, values and features get no explanation.
      {"sv", "NN|UTR|SIN|IND|XXX", ""},
      {"cs", "NNFS2-----A---Q", ""},
      {"hr", "Ncmsq", ""},
      {"id", "ASP+", ""},
      {"ko", "NNG+XXX", ""},
      {"vi", "NNG", ""},
      {"en", "", ""},
      {"en", "noun", ""},
      {"en", "NN ", ""},
      {"en", "XYZ", ""},
      {"en", "POS=NOUN|Number=Foo", ""},
      {"en", "Number=Sing|Case=Foo", ""},
      {"en", "Foo=Bar", ""},
      {"en", "POS=NOUN|", ""},
      {"en", "=", ""},
      {"xx", "NN", ""},
      {"fr", "NN", ""},
  };
  // The language is passed on every case, so each label is read with the tag set of that language;
  // "xx" and "fr" with "NN" show that a language without that label gives nothing.
  for (const Case& c : cases)
    EXPECT_EQ(parlune::explain(c.label, c.lang).value_or(""), c.explanation)
        << c.lang << " " << c.label;
  // With no language argument, explain uses the default tag set, which must read "NNS" as a plain
  // noun plural.
  EXPECT_EQ(parlune::explain("NNS").value_or(""), "noun, plural");
}

// Every tag a trained model can give and every universal POS label has an explanation in the
// default tag set.
TEST(Glossary, ExplainsEveryTagOfAModelAndEveryUpos) {
  // EXPECT_TRUE on the returned optional passes when a value is present, so an empty explanation
  // would still count here.
  const auto nlp = parlune::Pipeline::load(PARLUNE_TINY_MODEL);
  for (const auto& tag : nlp->labels("tagger")) EXPECT_TRUE(parlune::explain(tag)) << tag;
  // These are the 17 universal POS labels, checked against the default tag set whether or not the
  // tiny model uses them.
  for (const char* upos : {"ADJ", "ADP", "ADV", "AUX", "CCONJ", "DET", "INTJ", "NOUN", "NUM",
                           "PART", "PRON", "PROPN", "PUNCT", "SCONJ", "SYM", "VERB", "X"})
    EXPECT_TRUE(parlune::explain(upos)) << upos;
}
