#include <gtest/gtest.h>

#include <array>
#include <set>
#include <sstream>

#include "base/text_features.h"
#include "lemmatizer/lemma_rules.h"
#include "lemmatizer/lemmatizer.h"
#include "test_support.h"
#include "test_tiny_treebank.h"

using namespace parlune::detail;
using parlune::test::make_doc;
using parlune::test::tiny_treebank;

namespace {

// The lemma `l` gives one word with the given tags.
std::string lemma_of(const Lemmatizer& l, const std::string& form, const std::string& tag,
                     const std::string& pos) {
  Doc doc = make_doc({form});
  doc.tokens[0].tag = tag;
  doc.tokens[0].pos = pos;
  l.process(doc);
  return doc.tokens[0].lemma;
}

// A sentence of words given as form, lemma, UPOS, XPOS.
ConlluSentence sentence(const std::vector<std::array<const char*, 4>>& words) {
  ConlluSentence s;
  for (size_t i = 0; i < words.size(); ++i) {
    ConlluLine line;
    line.kind = ConlluLine::Kind::Word;
    line.cols = {std::to_string(i + 1),
                 words[i][0],
                 words[i][1],
                 words[i][2],
                 words[i][3],
                 "_",
                 "_",
                 "_",
                 "_",
                 "_"};
    s.lines.push_back(line);
  }
  return s;
}

struct LemmaCase {
  const char* form;
  const char* tag;
  const char* pos;
  const char* lemma;
};

// Trains on `treebank` and checks the cases on the lemmatizer and on its copy read back from
// its file image.
void expect_lemmas(const std::vector<ConlluSentence>& treebank,
                   const std::vector<LemmaCase>& cases) {
  std::ostringstream log;
  auto lemmatizer = Lemmatizer::train(treebank, treebank, log);
  auto loaded = parlune::test::round_trip(*lemmatizer);
  for (const Lemmatizer* l : {lemmatizer.get(), loaded.get()}) {
    for (const auto& c : cases) EXPECT_EQ(lemma_of(*l, c.form, c.tag, c.pos), c.lemma) << c.form;
  }
}

}  // namespace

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
      {"dogs", "", "", "dog"},         // no tagger: lookup by form alone
      {"cats", "", "NOUN", "cat"},     // coarse POS only
      {"  ", "_SP", "SPACE", "  "},    // white space is its own lemma
      {"rats", "NNX", "NOUN", "rat"},  // a tag without rules: the classifier by the POS
      {"hops", "VBX", "VERB", "hop"},
  };
  for (const Lemmatizer* l : {lemmatizer.get(), loaded.get()}) {
    for (const auto& c : cases)
      EXPECT_EQ(lemma_of(*l, c.form, c.tag, c.pos), c.lemma) << c.form << " " << c.tag;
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
  // Cuts near the front: Irish eclipsis and lenition, Czech negation.
  struct FrontCase {
    std::string form, lemma;
    uint32_t keep, cut;
  } front_cases[] = {
      {"bhfoireann", "foireann", 0, 2},
      {"phobal", "pobal", 1, 1},
      {"nevyhrazeného", "vyhrazený", 0, 2},
      {"studies", "study", 0, 0},  // no cut where the end alone does it
  };
  for (const auto& c : front_cases) {
    EditScript s = derive_script(c.form, c.lemma, true);
    EXPECT_EQ(s.keep_front, c.cut ? c.keep : 0) << c.form;
    EXPECT_EQ(s.cut_front, c.cut) << c.form;
    ASSERT_TRUE(apply_script(s, c.form, lower_utf8(c.form), out));
    EXPECT_EQ(out, c.lemma);
    EXPECT_EQ(derive_script(c.form, c.lemma).cut_front, 0u) << c.form;
  }
  EditScript too_long;
  too_long.strip = 5;
  EXPECT_FALSE(apply_script(too_long, "abc", "abc", out));
}

// Unseen words take the front cut of words that begin alike and the end rule of words that
// end alike (preferring one that gives a lemma of the treebank); a tag seen only with other
// lemmas falls back to the form's lemma under its POS.
TEST(Lemmatizer, FrontCutsAndKeyFallbacks) {
  const std::vector<ConlluSentence> treebank = {
      sentence({{"bhfear", "fear", "NOUN", "Noun"}, {"bhfocail", "focal", "NOUN", "Noun"}}),
      sentence({{"bhfuinneog", "fuinneog", "NOUN", "Noun"}, {"bord", "bord", "NOUN", "Noun"}}),
      sentence({{"bhfíon", "fíon", "NOUN", "Noun"}, {"baile", "baile", "NOUN", "Noun"}}),
      sentence({{"cait", "cat", "NOUN", "Noun"}, {"bheith", "bí", "VERB", "VN"}}),
      sentence({{"hunden", "hund", "NOUN", "N"}, {"bilen", "bil", "NOUN", "N"}}),
      sentence({{"stolen", "stol", "NOUN", "N"}, {"pigen", "pige", "NOUN", "N"}}),
      sentence({{"rækker", "række", "NOUN", "N"}}),
  };
  expect_lemmas(
      treebank,
      {
          {"bhfarraige", "Noun", "NOUN", "farraige"},  // unseen, eclipsed
          {"bád", "Noun", "NOUN", "bád"},              // unseen, no cut
          {"bheith", "Noun", "VERB", "bí"},            // tag never seen with the form: its POS
          {"bollen", "N", "NOUN", "boll"},             // rule of the longest suffix
          {"rækken", "N", "NOUN", "række"},  // a shorter suffix's rule gives a known lemma
      });
}

// Where dev data shows it, an unseen word takes a front cut only where its letters are ones
// training saw cut: "opgemaak" -> "opmaak" teaches cutting "ge" after "op", and the same cut
// after "aa" would make "aangetref" the non-word "aaetref".
TEST(Lemmatizer, FrontCutsOnlyOfLettersSeenCut) {
  const std::vector<ConlluSentence> treebank = {
      sentence({{"opgemaak", "opmaak", "VERB", "V"}, {"opgebou", "opbou", "VERB", "V"}}),
      sentence({{"opgeneem", "opneem", "VERB", "V"}, {"opgelet", "oplet", "VERB", "V"}}),
      sentence({{"afgesny", "afsny", "VERB", "V"}, {"afgeskaf", "afskaf", "VERB", "V"}}),
      sentence({{"afgemaak", "afmaak", "VERB", "V"}, {"afgebou", "afbou", "VERB", "V"}}),
      sentence({{"loop", "loop", "VERB", "V"}, {"staan", "staan", "VERB", "V"}}),
      sentence({{"kyk", "kyk", "VERB", "V"}}),
  };
  // "ingemaak" needs the classifier (no prefix rule for "inge"), which would cut "ng" too.
  const std::vector<ConlluSentence> dev = {
      sentence({{"aangebou", "aangebou", "VERB", "V"}, {"ingemaak", "inmaak", "VERB", "V"}}),
  };
  std::ostringstream log;
  auto lemmatizer = Lemmatizer::train(treebank, dev, log);
  EXPECT_NE(log.str().find("front cuts only of letters seen cut"), std::string::npos) << log.str();
  auto loaded = parlune::test::round_trip(*lemmatizer);
  for (const Lemmatizer* l : {lemmatizer.get(), loaded.get()}) {
    EXPECT_EQ(lemma_of(*l, "omgebou", "V", "VERB"), "ombou");
    EXPECT_EQ(lemma_of(*l, "aangemaak", "V", "VERB"), "aangemaak");
  }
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
      {"ulkoministeri", "ulko#ministeri", true},  // marks between the parts of a compound
      {"mängufilmid", "mängu_film", true},
      {"painutatud", "painuta=tud", true},
      {"Ken", "#Ken", false},  // a mark not between word characters
      {"tag", "tag_", false},
      {"a", "a_=b", false},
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

// A lexicon lemma the rules give without a POS is kept where, with the POS of its tag, the
// classifier would take another ("wolves" is the treebank's only "-ves" -> "-f" word).
TEST(Lemmatizer, LexiconLemmasHoldAgainstTheClassifier) {
  const std::vector<ConlluSentence> treebank = {
      sentence({{"wolves", "wolf", "NOUN", "NNS"}, {"cats", "cat", "NOUN", "NNS"}}),
      sentence({{"dogs", "dog", "NOUN", "NNS"}, {"hats", "hat", "NOUN", "NNS"}}),
      sentence({{"cups", "cup", "NOUN", "NNS"}, {"pens", "pen", "NOUN", "NNS"}}),
      sentence({{"boxes", "box", "NOUN", "NNS"}, {"foxes", "fox", "NOUN", "NNS"}}),
  };
  Lexicon lexicon;
  lexicon.entries = {{"aardwolves", "NNS", "aardwolf"}};
  std::ostringstream log;
  const auto with_lexicon = Lemmatizer::train(treebank, treebank, lexicon, log);
  EXPECT_EQ(lemma_of(*with_lexicon, "aardwolves", "NNS", "NOUN"), "aardwolf");
  EXPECT_EQ(lemma_of(*with_lexicon, "aardwolves", "NNS", ""), "aardwolf");
  // Without the lexicon the classifier decides.
  const auto without = Lemmatizer::train(treebank, treebank, log);
  EXPECT_NE(lemma_of(*without, "aardwolves", "NNS", "NOUN"), "aardwolf");
}

// Lexicon lemmas hold with the candidate order dev chooses: here dev turns the stem
// alternations off, which made "buch" of "bücher" while the order was still open.
TEST(Lemmatizer, LexiconLemmasHoldWithTheOrderDevChooses) {
  const std::vector<ConlluSentence> treebank = {
      sentence({{"Mütter", "Mutter", "NOUN", "NN"}, {"Brüder", "Bruder", "NOUN", "NN"}}),
      sentence({{"Füße", "Fuß", "NOUN", "NN"}, {"Buch", "Buch", "NOUN", "NN"}}),
      sentence({{"Kinder", "Kind", "NOUN", "NN"}, {"Bilder", "Bild", "NOUN", "NN"}}),
      sentence({{"Lieder", "Lied", "NOUN", "NN"}, {"Tut", "Tut", "NOUN", "NN"}}),
  };
  // The alternation would make "Tut" of "Tüter", whose lemma is "Tüt".
  const std::vector<ConlluSentence> dev = {
      sentence({{"Tüter", "Tüt", "NOUN", "NN"}, {"Kinder", "Kind", "NOUN", "NN"}}),
  };
  Lexicon lexicon;
  lexicon.entries = {{"bücher", "NN", "buch"}};
  std::ostringstream log;
  const auto lemmatizer = Lemmatizer::train(treebank, dev, lexicon, log);
  ASSERT_NE(log.str().find("without stem alternations"), std::string::npos) << log.str();
  auto loaded = parlune::test::round_trip(*lemmatizer);
  for (const Lemmatizer* l : {lemmatizer.get(), loaded.get()}) {
    EXPECT_EQ(lemma_of(*l, "bücher", "NN", "NOUN"), "buch");
    EXPECT_EQ(lemma_of(*l, "Tüter", "NN", "NOUN"), "Tüt");
  }
}

// An unseen compound takes the lemma of its known last part after a known first part, joined
// by the treebank's mark; other unseen words are left to the rules and the classifier.
TEST(Lemmatizer, UnseenCompounds) {
  const std::vector<ConlluSentence> treebank = {
      sentence({{"ulkoministeri", "ulko#ministeri", "NOUN", "N"},
                {"ministerin", "ministeri", "NOUN", "N"}}),
      sentence({{"kirja", "kirja", "NOUN", "N"}, {"kirjan", "kirja", "NOUN", "N"}}),
      sentence({{"talon", "talo", "NOUN", "N"}, {"Helsingin", "Helsinki", "PROPN", "N"}}),
      sentence({{"talossa", "talo", "NOUN", "N"}, {"maassa", "maa", "NOUN", "N"}}),
  };
  expect_lemmas(
      treebank,
      {
          {"ulkokirjan", "N", "NOUN", "ulko#kirja"},            // first part of a treebank compound
          {"kirjaministerin", "N", "NOUN", "kirja#ministeri"},  // first part a known lemma
          {"Kirjatalon", "N", "NOUN", "kirja#talo"},
          {"Kirjatalon", "N", "PROPN", "Kirja#talo"},    // a proper noun keeps its capital
          {"raaka-kirjan", "N", "NOUN", "raaka-kirja"},  // unknown first part: no compound
          {"kirjan", "N", "NOUN", "kirja"},              // known form
          {"ulkokirjassa", "N", "NOUN", "ulko#kirja"},   // unseen last part: the rules' lemma
                                                         // split at a known first part
          {"ulkokirjatalossa", "N", "NOUN", "ulko#kirja#talo"},  // three parts
      });
}

// An unseen word with a hyphen keeps the part before it as written: the rest is a known form
// or an unseen word.
TEST(Lemmatizer, HyphenatedWordsKeepTheirFirstPart) {
  const std::vector<ConlluSentence> treebank = {
      sentence({{"jobs", "job", "NOUN", "NNS"}, {"cats", "cat", "NOUN", "NNS"}}),
      sentence({{"dogs", "dog", "NOUN", "NNS"}, {"Secumar", "Secumar", "PROPN", "NNP"}}),
  };
  expect_lemmas(treebank, {
                              {"ATB-jobs", "NNS", "NOUN", "ATB-job"},  // known last part
                              {"Olé-hats", "NNS", "NOUN", "Olé-hat"},  // unseen last part
                              {"mini-jobs", "NNS", "NOUN", "mini-job"},
                              {"jobs", "NNS", "NOUN", "job"},
                          });
}

// The classifier's ranking starts with its best class and, as the margin grows, takes in
// more of the others, each once, up to the limit asked for.
TEST(LemmaClassifier, RanksTheBestFirstAndCloseClassesAfter) {
  const std::vector<LemmaClassifier::Example> examples = {
      {"kases", "NOUN", 0}, {"mases", "NOUN", 0},  {"lases", "NOUN", 0},  {"pases", "NOUN", 1},
      {"tases", "NOUN", 1}, {"nases", "NOUN", 1},  {"dog", "NOUN", 2},    {"cat", "NOUN", 2},
      {"gezas", "VERB", 3}, {"gewase", "VERB", 3}, {"jumped", "VERB", 4}, {"walked", "VERB", 4},
  };
  const LemmaClassifier c = LemmaClassifier::train(examples, 2, 10);
  ASSERT_EQ(c.classes(), 5u);
  for (const char* form : {"zases", "kases", "owl", "gelas", "talked"}) {
    const uint32_t best = c.best(form, form, "NOUN");
    uint32_t ranked[8];
    size_t previous = 0;
    for (double margin : {0.0, 0.5, 2.0, 1e9}) {
      const size_t found = c.ranked(form, form, "NOUN", margin, ranked, 8);
      ASSERT_GE(found, std::max<size_t>(previous, 1)) << form << " " << margin;
      EXPECT_EQ(ranked[0], best) << form;
      std::set<uint32_t> distinct(ranked, ranked + found);
      EXPECT_EQ(distinct.size(), found) << form;
      previous = found;
    }
    EXPECT_EQ(previous, 5u) << form;  // every class within a huge margin
    EXPECT_EQ(c.ranked(form, form, "NOUN", 1e9, ranked, 2), 2u) << form;
    EXPECT_EQ(c.ranked(form, form, "NOUN", 0.0, ranked, 1), 1u) << form;
  }
}

// A script that replaced a whole word serves that form only; an unseen word takes a known
// form after a learnt front cut, a known lemma of its POS (as made or after a stem
// alternation of that POS), else the lemma of a script productive for its POS, else its form.
TEST(Lemmatizer, UnseenWordsTakeCredibleLemmas) {
  const std::vector<ConlluSentence> treebank = {
      sentence({{"gewesen", "sein", "AUX", "VAPP"}, {"gemacht", "machen", "VERB", "VVPP"}}),
      sentence({{"gesagt", "sagen", "VERB", "VVPP"}, {"gespielt", "spielen", "VERB", "VVPP"}}),
      sentence({{"lesen", "lesen", "VERB", "VVINF"}, {"gewesen", "sein", "VERB", "VVPP"}}),
      sentence({{"Mütter", "Mutter", "NOUN", "NN"}, {"Brüder", "Bruder", "NOUN", "NN"}}),
      sentence({{"Füße", "Fuß", "NOUN", "NN"}, {"Buch", "Buch", "NOUN", "NN"}}),
      sentence({{"Kinder", "Kind", "NOUN", "NN"}, {"Bilder", "Bild", "NOUN", "NN"}}),
      sentence({{"Lieder", "Lied", "NOUN", "NN"}, {"Atlanten", "Atlas", "NOUN", "NN"}}),
      sentence({{"Haus", "Haus", "NOUN", "NN"}, {"Tisch", "Tisch", "NOUN", "NN"}}),
  };
  expect_lemmas(treebank,
                {
                    {"gewesen", "VVPP", "VERB", "sein"},   // the form it was learnt from
                    {"gelesen", "VVPP", "VERB", "lesen"},  // a known form behind "ge", not "sein"
                    {"Bücher", "NN", "NOUN", "Buch"},      // "Büch": ü -> u gives a known lemma
                    {"Felder", "NN", "NOUN", "Feld"},      // a productive script
                    {"Hanten", "NN", "NOUN", "Hanten"},    // "Has": one word's script
                });
  // Where the POS keeps the form's case, a known lemma made by lower-casing the capital does
  // not count as known ("landscape" is known from "LANDSCAPE" only).
  expect_lemmas(
      {sentence({{"Berlin", "Berlin", "PROPN", "NNP"}, {"Paris", "Paris", "PROPN", "NNP"}}),
       sentence({{"Rom", "Rom", "PROPN", "NNP"}, {"Escape", "escape", "PROPN", "NNP"}}),
       sentence({{"LANDSCAPE", "landscape", "PROPN", "NNP"}})},
      {{"Landscape", "NNP", "PROPN", "Landscape"}, {"LANDSCAPE", "NNP", "PROPN", "landscape"}});
}
