// The shipped English model on everyday text: one row per class of error a grammar teacher
// would circle (text in capitals, abbreviations, units and symbols, URLs, irregular forms,
// unknown words, invisible characters, ligatures).
#include <gtest/gtest.h>

#include "lemmatizer/lemma_rules.h"
#include "parlune/nlp.h"
#include "parlune/package.h"
#include "test_support.h"

using parlune::Pipeline;
using parlune::Token;

namespace {

const std::shared_ptr<const Pipeline>& shipped_english() {
  static parlune::test::TempDir dir;
  static const std::shared_ptr<const Pipeline> nlp = [] {
    const std::string key = parlune::test::model_key("en_core_web_sm");
    parlune::extract_package(std::string(PARLUNE_SOURCE_DIR) + "/to_include/language_models/" +
                                 key + "-py3-none-any.whl",
                             dir.path().string());
    return Pipeline::load((dir.path() / "en_core_web_sm" / key).string());
  }();
  return nlp;
}

std::string joined_texts(const std::vector<Token>& tokens) {
  std::string out;
  for (const Token& t : tokens) out += "[" + t.text + "]";
  return out;
}

}  // namespace

TEST(English, TagAndLemmaOfTheWordThatMatters) {
  struct Case {
    const char* text;
    const char* token;  // must come out as one token
    const char* tag;    // nullptr: not checked
    const char* lemma;  // nullptr: not checked
  } cases[] = {
      // Text in capitals.
      {"THE CHILDREN ARE PLAYING IN THE GARDEN.", "PLAYING", "VBG", "play"},
      {"THE CHILDREN ARE PLAYING IN THE GARDEN.", "CHILDREN", "NNS", "child"},
      // Abbreviations: kept whole wherever they stand.
      {"Bring fruit, e.g. apples.", "e.g.", "FW", "e.g."},
      {"The shop opens at 9 a.m. and closes at 5 p.m.", "p.m.", "NN", "p.m."},
      {"She studied at the Univ. of Calif. in Berkeley.", "Calif.", "NNP", "Calif."},
      {"See eq. 4 for the proof.", "eq.", "NN", "equation"},
      // Units after numbers, currency signs as "$", fractions.
      {"We ran 10km yesterday.", "km", "NN", "km"},
      {"The ticket costs £20.", "£", "$", "£"},
      {"It costs €5 a day.", "€", "$", "€"},
      {"It was 30 ° outside.", "°", "NN", "°"},
      {"Add ½ cup of sugar.", "½", "CD", "½"},
      // URLs in angle brackets and names that start with a period (one token each).
      {"Read <https://fsf.org/> first.", "https://fsf.org/", "ADD", "https://fsf.org/"},
      {"We build it with .NET and C#.", ".NET", nullptr, nullptr},
      // Irregular forms and words the treebank never saw.
      {"The geese flew south.", "geese", "NNS", "goose"},
      {"The aardwolves slept all day.", "aardwolves", "NNS", "aardwolf"},
      // Verb or noun.
      {"The ticket costs £20.", "costs", "VBZ", "cost"},
      {"Their views differ.", "differ", "VBP", "differ"},
      // Invisible characters stay inside the word (soft hyphen) or separate words.
      {"a soft\u00ADhyphen", "soft\u00ADhyphen", "NN", "softhyphen"},
      {"zero\u200Bwidth space", "width", "NN", "width"},
      {"stray\uFEFFmark here", "mark", "NN", "mark"},
      // Typographic quotation marks, dashes and apostrophes read like the plain ones; a lemma
      // that is the form itself keeps the form as written.
      {"He said \u201ELet\u2019s go\u201C \u2013 and left.", "\u201E", "``", "\u201E"},
      {"He said \u201ELet\u2019s go\u201C \u2013 and left.", "\u2019s", "PRP", "we"},
      {"She said \u00ABnon\u00BB and left.", "\u00BB", "''", "\u00BB"},
      {"He said \u2039yes\u203A to me.", "\u203A", "''", "\u203A"},
      {"Wait \u2015 what?", "\u2015", nullptr, "\u2015"},
      {"It isn\u02BCt mine.", "n\u02BCt", "RB", "not"},
      {"The boys\u2019 toys", "\u2019", "POS", nullptr},
      // Ligature letters read as the plain letters; the text keeps them.
      {"This is the \uFB01rst \uFB02oor.", "\uFB01rst", "JJ", "first"},
  };
  const auto& nlp = shipped_english();
  for (const auto& c : cases) {
    const std::vector<Token> tokens = (*nlp)(c.text);
    const Token* found = nullptr;
    for (const Token& t : tokens)
      if (t.text == c.token) found = &t;
    ASSERT_NE(found, nullptr) << c.text << " -> " << joined_texts(tokens);
    if (c.tag) {
      EXPECT_EQ(found->tag, c.tag) << c.text << ": " << c.token;
    }
    if (c.lemma) {
      EXPECT_EQ(found->lemma, c.lemma) << c.text << ": " << c.token;
    }
  }
}

// Headlines: no lemma that is not a sensible form of its word (e-mail pieces of the treebank),
// and format characters are white space, never words.
TEST(English, LemmasAreFormsOfTheirWordsAndFormatCharactersAreWhiteSpace) {
  const auto& nlp = shipped_english();
  for (const char* text : {"BREAKING NEWS: PRESIDENT SIGNS NEW BILL INTO LAW",
                           "KEN AND LORIE MET SARA", "zero\u200Bwidth, stray\uFEFFmark"}) {
    for (const Token& t : (*nlp)(text)) {
      const bool format_char =
          t.text.find("\u200B") != std::string::npos || t.text.find("\uFEFF") != std::string::npos;
      if (format_char) {
        EXPECT_EQ(t.pos, "SPACE") << text;
      } else if (t.pos != "SPACE") {
        EXPECT_TRUE(parlune::detail::plausible_lemma(t.text, t.lemma)) << t.text << " " << t.lemma;
      }
    }
  }
}

