/*
 * Tests the public Pipeline against the tiny model fixture. It covers loading and listing
 * components, tagging raw text and pre-split words, and disabling components. It also covers label
 * lookup, loading a model that names components the engine lacks, invalid UTF-8, concurrent calls
 * and the vocabulary check. The last tests cut long text into pieces with first_piece_length. Each
 * test loads its own pipeline, and the two helpers read the token vector a call returns.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "parlune/nlp.h"
#include "test_support.h"

using parlune::Pipeline;

namespace {

// Rebuilds text by appending each token's text plus one blank when space_after is set. Runs of
// more than one blank, or a tab, survive only because they come back as tokens of their own. So
// comparing the result with the input shows that tokenization lost no characters.
std::string join(const std::vector<parlune::Token>& tokens) {
  std::string out;
  for (const auto& t : tokens) out += t.text + (t.space_after ? " " : "");
  return out;
}

// Gives the first token with exactly this text, or nullptr, so callers ASSERT before
// dereferencing. The pointer is into the caller's vector and is valid only while that vector
// lives.
const parlune::Token* find_token(const std::vector<parlune::Token>& tokens,
                                 const std::string& text) {
  for (const auto& t : tokens)
    if (t.text == text) return &t;
  return nullptr;
}

}  // namespace

TEST(Pipeline, TagsTextWithAllComponents) {
  const auto nlp = Pipeline::load(PARLUNE_TINY_MODEL);
  EXPECT_EQ(nlp->info().name, "en_core_web_sm");
  EXPECT_EQ(nlp->info().lang, "en");
  EXPECT_EQ(nlp->info().version, parlune::engine_version());
  // Order matters here: component_names lists components in pipeline order, and with nothing
  // disabled enabled_components must equal it.
  EXPECT_EQ(nlp->component_names(), (std::vector<std::string>{"senter", "tagger", "attribute_ruler",
                                                              "morphologizer", "lemmatizer"}));
  EXPECT_EQ(nlp->enabled_components(), nlp->component_names());

  // The double blank after "in" and the tab after the full stop must each give a whitespace token,
  // checked below. "Don't" must split so that "n't" is a token of its own.
  const std::string text = "The children are playing in  the garden.\tDon't touch it.";
  const auto tokens = (*nlp)(text);
  EXPECT_EQ(join(tokens), text);
  const auto* children = find_token(tokens, "children");
  ASSERT_NE(children, nullptr);
  EXPECT_EQ(children->tag, "NNS");
  EXPECT_EQ(children->pos, "NOUN");
  EXPECT_EQ(children->lemma, "child");
  EXPECT_EQ(children->morph, "Number=Plur");
  const auto* nt = find_token(tokens, "n't");
  ASSERT_NE(nt, nullptr);
  EXPECT_EQ(nt->lemma, "not");
  for (const std::string blank : {" ", "\t"}) {
    const auto* space = find_token(tokens, blank);
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->tag, "_SP");
    EXPECT_EQ(space->pos, "SPACE");
    EXPECT_EQ(space->lemma, blank);
  }
  // With every component enabled, no token may have an empty tag, POS or lemma, whitespace tokens
  // included.
  for (const auto& t : tokens)
    EXPECT_FALSE(t.tag.empty() || t.pos.empty() || t.lemma.empty()) << t.text;
}

TEST(Pipeline, TagsGivenWords) {
  const auto nlp = Pipeline::load(PARLUNE_TINY_MODEL);
  // tag_words takes the words as already tokenized. Only the first and last tokens' space_after
  // are checked: set on the first, not on the last.
  const auto tokens = nlp->tag_words({"The", "cat", "sat", "on", "the", "mat", "."});
  ASSERT_EQ(tokens.size(), 7u);
  EXPECT_EQ(tokens[1].text, "cat");
  EXPECT_EQ(tokens[1].pos, "NOUN");
  EXPECT_EQ(tokens[2].lemma, "sit");
  EXPECT_TRUE(tokens[0].space_after);
  EXPECT_FALSE(tokens[6].space_after);
  // An empty word list gives an empty result, not an error.
  EXPECT_TRUE(nlp->tag_words({}).empty());
}

TEST(Pipeline, DisabledComponentsDoNotRun) {
  struct Case {
    std::vector<std::string> disabled;
    bool tag, pos, lemma;
  } cases[] = {
      {{}, true, true, true},
      {{"tagger"}, false, true, true},  // the ruler and lemmatizer still run
      {{"lemmatizer"}, true, true, false},
      {{"tagger", "attribute_ruler", "morphologizer", "lemmatizer"}, false, false, false},
      {{"parser", "ner", "no_such_thing"}, true, true, true},  // unknown names are ignored
  };
  // Each case loads a fresh pipeline. component_names stays at five whatever is disabled, and
  // unknown names do not make loading fail. tokens[1] is "cat". POS is checked only in the cases
  // where the tagger runs.
  for (const Case& c : cases) {
    const auto nlp = Pipeline::load(PARLUNE_TINY_MODEL, c.disabled);
    EXPECT_EQ(nlp->component_names().size(), 5u);
    const auto tokens = (*nlp)("The cat sat on the mat.");
    // "The cat sat on the mat." gives six words plus the full stop, so seven tokens.
    ASSERT_EQ(tokens.size(), 7u);
    EXPECT_EQ(!tokens[1].tag.empty(), c.tag) << testing::PrintToString(c.disabled);
    EXPECT_EQ(!tokens[1].lemma.empty(), c.lemma) << testing::PrintToString(c.disabled);
    if (c.tag) {
      EXPECT_EQ(!tokens[1].pos.empty(), c.pos) << testing::PrintToString(c.disabled);
    }
  }
  // Disabling removes a name from enabled_components but keeps the order of the rest.
  // has_component still reports the disabled tagger.
  const auto nlp = Pipeline::load(PARLUNE_TINY_MODEL, {"tagger"});
  EXPECT_EQ(nlp->enabled_components(),
            (std::vector<std::string>{"senter", "attribute_ruler", "morphologizer", "lemmatizer"}));
  EXPECT_TRUE(nlp->has_component("tagger"));
  EXPECT_FALSE(nlp->labels("tagger").empty());  // a disabled component keeps its labels
}

TEST(Pipeline, TaggerLabelsIncludeWhiteSpace) {
  const auto nlp = Pipeline::load(PARLUNE_TINY_MODEL);
  // The list must hold the whitespace tag along with bracket and quote tags, not just word tags.
  const auto& labels = nlp->labels("tagger");
  for (const std::string tag : {"_SP", "NN", "VBD", "-LRB-", "``"})
    EXPECT_NE(std::find(labels.begin(), labels.end(), tag), labels.end()) << tag;
  EXPECT_FALSE(nlp->has_component("parser"));
  // Asking for the labels of an absent component must throw parlune::Error with this exact text.
  // ADD_FAILURE records the case where nothing is thrown.
  try {
    nlp->labels("parser");
    ADD_FAILURE() << "no error";
  } catch (const parlune::Error& e) {
    EXPECT_STREQ(e.what(), "The pipeline has no component 'parser'.");
  }
}

TEST(Pipeline, ComponentsThisEngineLacksLoadOnlyWhenDisabled) {
  // Copies the tiny model and edits its meta.json to list "parser" and "ner" after "lemmatizer".
  // The search string depends on the file's layout: "lemmatizer" last, then a newline, two blanks
  // and the bracket. The ASSERT stops the test if that layout is absent.
  parlune::test::TempDir dir;
  const std::string model = parlune::test::copy_tiny_model(dir);
  const std::string meta_path = model + "/meta.json";
  std::string meta = parlune::test::read_file(meta_path);
  const std::string from = "\"lemmatizer\"\n  ]";
  ASSERT_NE(meta.find(from), std::string::npos);
  meta.replace(meta.find(from), from.size(), "\"lemmatizer\", \"parser\", \"ner\"\n  ]");
  parlune::test::write_file(meta_path, meta);

  // Disabling only "ner" leaves "parser" enabled, so loading must fail, and the message must name
  // it.
  try {
    Pipeline::load(model, {"ner"});
    ADD_FAILURE() << "no error";
  } catch (const parlune::Error& e) {
    EXPECT_NE(std::string(e.what()).find("needs the component 'parser'"), std::string::npos)
        << e.what();
  }
  // With both disabled, loading succeeds. They are listed in component_names but not enabled,
  // "parser" has no labels, and tagging still works.
  const auto nlp = Pipeline::load(model, {"parser", "ner"});
  EXPECT_EQ(nlp->component_names(),
            (std::vector<std::string>{"senter", "tagger", "attribute_ruler", "morphologizer",
                                      "lemmatizer", "parser", "ner"}));
  EXPECT_EQ(nlp->enabled_components(),
            (std::vector<std::string>{"senter", "tagger", "attribute_ruler", "morphologizer",
                                      "lemmatizer"}));
  EXPECT_TRUE(nlp->labels("parser").empty());
  EXPECT_EQ((*nlp)("The cat sat on the mat.")[1].tag, "NN");
}

TEST(Pipeline, InvalidUtf8NamesTheByteOffset) {
  const auto nlp = Pipeline::load(PARLUNE_TINY_MODEL);
  // 0xC3 opens a two-byte sequence but 0x28 is not a continuation byte. The reported offset 3 is
  // where 0xC3 sits, right after "ok ".
  try {
    (*nlp)(std::string("ok \xC3\x28 no"));
    ADD_FAILURE() << "no error";
  } catch (const parlune::Error& e) {
    EXPECT_STREQ(e.what(), "The text is not valid UTF-8 at byte offset 3.");
  }
  // Empty text gives no tokens and no error.
  EXPECT_TRUE((*nlp)("").empty());
}

TEST(Pipeline, TagsFromSeveralThreadsAlike) {
  const auto nlp = Pipeline::load(PARLUNE_TINY_MODEL);
  const std::string text = "The children were playing in the garden. It's raining again!";
  // The reference result is taken on the main thread before any worker starts. Each of four
  // threads calls the shared pipeline 200 times and writes only its own slot of `same`, and all
  // are joined before the slots are read. The slots are int rather than vector<bool>, whose packed
  // bits would make writes to different elements race.
  const auto expected = (*nlp)(text);
  std::vector<std::thread> threads;
  std::vector<int> same(4, 0);
  for (int k = 0; k < 4; ++k)
    threads.emplace_back([&, k] {
      bool ok = true;
      for (int i = 0; i < 200; ++i) {
        const auto got = (*nlp)(text);
        // Once ok turns false it stays false for the rest of the thread's iterations, so one
        // mismatch anywhere fails that thread.
        for (size_t j = 0; j < got.size() && ok; ++j)
          ok = got[j].tag == expected[j].tag && got[j].lemma == expected[j].lemma;
        ok = ok && got.size() == expected.size();
      }
      same[k] = ok;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(same, std::vector<int>(4, 1));
}

TEST(Pipeline, KnowsTheWordsOfItsTrainingData) {
  const auto nlp = Pipeline::load(PARLUNE_TINY_MODEL);
  // Known words include a capitalized form and "U.S.". Hyphenated forms, run-together words, a
  // prefix of a known word and the empty string must not count.
  for (const char* known : {"information", "Information", "known", "well", "U.S."})
    EXPECT_TRUE(nlp->knows_word(known)) << known;
  for (const char* unknown : {"infor-mation", "inform", "wellknown", "well-known", ""})
    EXPECT_FALSE(nlp->knows_word(unknown)) << unknown;
  // knows_word still answers with the tagger disabled.
  EXPECT_TRUE(Pipeline::load(PARLUNE_TINY_MODEL, {"tagger"})->knows_word("known"));
}

TEST(TextPieces, CutAfterSentenceEndsThenBlanks) {
  struct Case {
    std::string text;
    size_t max;
    size_t length;
  } cases[] = {
      {"Short text.", 64, 11},
      {"Hi there. Bye now.", 14, 10},      // the sentence end, not the later blank
      {"Hi (there.) Bye now.", 14, 12},    // a closing bracket after the full stop
      {"One. Two three.", 10, 9},          // sentence end too early: the last blank
      {"ab  cd", 4, 3},                    // the blank after a word, not inside the run
      {"ab\tcd", 3, 3},                    // any white space
      {"abcdefghij", 4, 4},                // none: at the limit
      {"\xc3\xa9\xc3\xa9\xc3\xa9", 3, 2},  // at a character boundary
      {"\xf0\x9f\x98\x80xyz", 2, 4},       // one whole character at least
  };
  // Each case gives the byte length of the first piece. With a limit of 14, "Hi there. Bye now."
  // cuts after the blank that follows "there.", giving 10 bytes, rather than at the later blank.
  // "One. Two three." with a limit of 10 does not take the sentence end; it cuts after "Two ",
  // giving 9. Three two-byte characters under a limit of 3 give 2, so no character is split. A
  // four-byte character under a limit of 2 still gives 4, since a piece holds at least one whole
  // character.
  for (const Case& c : cases)
    EXPECT_EQ(parlune::first_piece_length(c.text, c.max), c.length) << c.text;
}

// Tagged piece by piece, a long text gives the tokens of the whole text.
TEST(TextPieces, PiecesTokenizeAsTheWholeText) {
  const auto nlp = Pipeline::load(PARLUNE_TINY_MODEL);
  std::string text;
  // Forty copies of a sentence pair with runs of two and three blanks give a text far longer than
  // the 50-byte pieces. That places many cuts near whitespace runs.
  for (int i = 0; i < 40; ++i) text += "The cat sat on the mat.  I  love   New York! ";
  std::vector<parlune::Token> pieces;
  for (std::string_view rest = text; !rest.empty();) {
    const size_t length = parlune::first_piece_length(rest, 50);
    // A zero length would never shrink `rest` and the loop would not end, so it is asserted before
    // use.
    ASSERT_GT(length, 0u);
    ASSERT_LE(length, 50u);
    for (auto& token : (*nlp)(rest.substr(0, length))) pieces.push_back(std::move(token));
    rest.remove_prefix(length);
  }
  // The whole text tagged at once must give the same token texts and space_after flags, in the
  // same order, as the pieces joined.
  const std::vector<parlune::Token> whole = (*nlp)(text);
  ASSERT_EQ(pieces.size(), whole.size());
  for (size_t i = 0; i < whole.size(); ++i) {
    EXPECT_EQ(pieces[i].text, whole[i].text) << i;
    EXPECT_EQ(pieces[i].space_after, whole[i].space_after) << i;
  }
  EXPECT_EQ(join(pieces), text);
}
