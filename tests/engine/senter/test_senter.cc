// The sentence splitter on hand-made running texts: numbered items, headings without a final
// stop and abbreviations.
#include <gtest/gtest.h>

#include <sstream>

#include "base/binary_io.h"
#include "base/conllu.h"
#include "model/components.h"
#include "parlune/nlp.h"
#include "senter/senter.h"
#include "test_support.h"
#include "test_tiny_treebank.h"

using namespace parlune::detail;

namespace {

// Sentences written as words split by single blanks, one text per "# newdoc".
std::vector<ConlluSentence> treebank(const std::vector<std::vector<std::string>>& docs) {
  // Writes the sentences as CoNLL-U text and parses it with ConlluReader, so the fixture goes
  // through the same reader as treebank files. A "# newdoc" line precedes the first sentence of
  // each document, and a blank line ends every sentence.
  std::ostringstream text;
  for (const auto& doc : docs)
    for (size_t s = 0; s < doc.size(); ++s) {
      if (s == 0) text << "# newdoc\n";
      std::istringstream words(doc[s]);
      std::string w;
      // Each word becomes a ten-column line with UPOS X. HEAD is 0 for the first word and 1 for
      // the rest, so every sentence is a tree rooted at its first word. IDs count from 1 within
      // each sentence.
      for (int id = 1; words >> w; ++id)
        text << id << '\t' << w << "\t_\tX\t_\t_\t" << (id == 1 ? 0 : 1) << "\tdep\t_\t_\n";
      text << '\n';
    }
  std::istringstream in(text.str());
  ConlluReader reader(in, "senter.conllu");
  std::vector<ConlluSentence> out;
  // One ConlluSentence is reused for every next() call and copied into the result at each
  // push_back.
  ConlluSentence s;
  while (reader.next(s)) out.push_back(s);
  return out;
}

// The sentences the splitter finds in words split by single blanks.
std::vector<std::string> split(const Senter& senter, const std::string& paragraph) {
  // Splits the paragraph on whitespace and marks every token space_after before the senter runs.
  // It then rebuilds sentences by joining tokens with single blanks, opening a new sentence at
  // each sent_start. The first token always opens one, so only an empty paragraph gives an empty
  // result.
  std::vector<std::string> words;
  std::istringstream in(paragraph);
  for (std::string w; in >> w;) words.push_back(w);
  Doc doc = parlune::test::make_doc(words);
  for (auto& t : doc.tokens) t.space_after = true;
  senter.process(doc);
  std::vector<std::string> out;
  for (size_t i = 0; i < doc.tokens.size(); ++i) {
    if (doc.tokens[i].sent_start || out.empty())
      out.emplace_back();
    else
      out.back() += ' ';
    out.back() += doc.tokens[i].text;
  }
  return out;
}

// Builds forty documents. Each has a heading with no stop, a sentence with "prof." inside it, and
// a sentence ending in a number with its stop attached ("page 60." to "page 99."). Then come 3 to
// 5 numbered items (3 + d % 3) and a closing sentence. Item numbers come from 10 + (d * 5 + item)
// % 50, so they range over 10 to 59; for d = 0 and item = 1 that is "11.". Page numbers and item
// numbers never overlap.
std::vector<std::vector<std::string>> training_docs() {
  const char* const names[] = {"Smith", "Jones", "Brown", "Green", "White", "Black"};
  const char* const things[] = {"box", "door", "book", "form", "list", "card"};
  std::vector<std::vector<std::string>> docs;
  for (int d = 0; d < 40; ++d) {
    std::vector<std::string> doc;
    doc.push_back(std::string("Notes for ") + things[d % 6]);
    doc.push_back(std::string("We met prof. ") + names[d % 6] + " at noon .");
    doc.push_back("It is on page " + std::to_string(60 + d) + ".");
    for (int item = 1; item <= 3 + d % 3; ++item)
      doc.push_back(std::to_string(10 + (d * 5 + item) % 50) + ". ' " + things[(d + item) % 6] +
                    " ' means the " + things[(d * item) % 6] + " ;");
    doc.push_back(std::string("The ") + things[(d + 1) % 6] + " was read by " + names[(d + 2) % 6] +
                  " .");
    docs.push_back(doc);
  }
  return docs;
}

}  // namespace

TEST(Senter, SplitsItemsHeadingsAndAbbreviations) {
  std::ostringstream log;
  // Trained without dev data. The first case's items "74." and "88." occur in training only as
  // sentence-final page numbers, yet here they must start sentences. The headings' last words
  // "rope" and "lamp" are not in the training things.
  const auto senter = Senter::train(treebank(training_docs()), {}, log);
  struct Case {
    const char* paragraph;
    std::vector<std::string> sentences;
  } cases[] = {
      {"Notes for rope We met prof. Green at noon . 74. ' box ' means the card ; 88. ' door ' "
       "means the form ;",
       {"Notes for rope", "We met prof. Green at noon .", "74. ' box ' means the card ;",
        "88. ' door ' means the form ;"}},
      {"Notes for lamp The door was read by the cat .",
       {"Notes for lamp", "The door was read by the cat ."}},
  };
  for (const Case& c : cases) EXPECT_EQ(split(*senter, c.paragraph), c.sentences) << c.paragraph;
}

// Documents of e-mail lines; `whole_lines` joins the line after an address and the one in
// brackets to the line before them.
std::vector<std::vector<std::string>> mail_docs(int count, bool whole_lines) {
  // Each document has an address line, a lower-case day line, a notes line, a bracketed line, a
  // line ending in "**" and a thanks line. With whole_lines, the address joins the day line and
  // the notes join the brackets, so that dev text never ends a sentence after an address or before
  // "(".
  const char* const people[] = {"john", "mary", "ann", "bob", "sue", "tom"};
  std::vector<std::vector<std::string>> docs;
  for (int d = 0; d < count; ++d) {
    const std::string who = people[d % 6];
    const std::string address = "Write to " + who + "@mail.com";
    const std::string day = "see you on day " + std::to_string(d % 9);
    const std::string notes = "Read the notes";
    const std::string brackets = "( they are short )";
    std::vector<std::string> doc;
    if (whole_lines)
      doc = {address + " " + day, notes + " " + brackets};
    else
      doc = {address, day, notes, brackets};
    doc.push_back("Fine by me ** " + who + " **");
    doc.push_back("Thanks " + who + " .");
    docs.push_back(doc);
  }
  return docs;
}

// Lines of e-mails and web pages end without a mark: after an address (the next line also in
// lower case), before opening punctuation, before a capital after a symbol. Dev text that
// never ends a sentence there takes the first two kinds of candidates away.
TEST(Senter, SplitsAfterAddressesAndBeforeOpeningPunctuationAsDevShows) {
  // All three splitters share the training data. One has no dev text, one has dev text with split
  // lines, and one has dev text with joined lines. The cases expect only the joined dev text to
  // remove the splits after an address and before "(". The split before a capital after "**" stays
  // in every case.
  std::ostringstream log;
  const auto train = treebank(mail_docs(30, false));
  const auto split_lines = Senter::train(train, {}, log);
  const auto dev_lines = Senter::train(train, treebank(mail_docs(12, false)), log);
  const auto dev_joined = Senter::train(train, treebank(mail_docs(12, true)), log);
  struct Case {
    const Senter* senter;
    const char* paragraph;
    std::vector<std::string> sentences;
  } cases[] = {
      {split_lines.get(), "Write to sue@mail.com see you on day 4",
       {"Write to sue@mail.com", "see you on day 4"}},
      {split_lines.get(), "Read the notes ( they are short )",
       {"Read the notes", "( they are short )"}},
      {split_lines.get(), "Fine by me ** ann ** Thanks bob .",
       {"Fine by me ** ann **", "Thanks bob ."}},
      {dev_lines.get(), "Write to sue@mail.com see you on day 4",
       {"Write to sue@mail.com", "see you on day 4"}},
      {dev_lines.get(), "Read the notes ( they are short )",
       {"Read the notes", "( they are short )"}},
      {dev_joined.get(), "Write to sue@mail.com see you on day 4",
       {"Write to sue@mail.com see you on day 4"}},
      {dev_joined.get(), "Read the notes ( they are short )",
       {"Read the notes ( they are short )"}},
      {dev_joined.get(), "Fine by me ** ann ** Thanks bob .",
       {"Fine by me ** ann **", "Thanks bob ."}},
  };
  for (const Case& c : cases) EXPECT_EQ(split(*c.senter, c.paragraph), c.sentences) << c.paragraph;

  // The choice is kept in the file.
  BinaryWriter written;
  dev_joined->write(written);
  // Reads the image back through the generic component reader under the name "senter". The
  // dynamic_cast on a reference throws std::bad_cast if another type comes back. The joined-lines
  // choice must survive the round trip.
  const auto read = read_component_image("senter", component_image("senter", written), "senter.bin");
  EXPECT_EQ(split(dynamic_cast<const Senter&>(*read), "Read the notes ( they are short )"),
            std::vector<std::string>{"Read the notes ( they are short )"});
}

// Reviews whose lines end without a stop; `whole_lines` writes the heading and the line after it
// as one sentence.
std::vector<std::vector<std::string>> review_docs(int count, bool whole_lines) {
  // Each document opens with a "Best tacos in ..." heading with no stop, then a lower-case line.
  // The day in that line changes every six documents: d = 0 to 5 use "Monday" and d = 18 to 23 use
  // "night". So the 12-document dev sets only ever hold "Monday" and "Friday".
  const char* const places[] = {"town", "Leeds", "York", "the city", "Bath", "the area"};
  const char* const days[] = {"Monday", "Friday", "week", "night", "month", "Sunday"};
  std::vector<std::vector<std::string>> docs;
  for (int d = 0; d < count; ++d) {
    const std::string heading = std::string("Best tacos in ") + places[d % 6];
    const std::string line = std::string("we go there every ") + days[(d / 6) % 6];
    std::vector<std::string> doc;
    if (whole_lines)
      doc = {heading + " " + line};
    else
      doc = {heading, line};
    doc.push_back(std::string("The tacos in ") + places[(d + 1) % 6] + " are good .");
    doc.push_back(std::string("I think we go there every ") + days[(d + 2) % 6] + " .");
    docs.push_back(doc);
  }
  return docs;
}

// A lower-case word may start a sentence after a line without a stop ("Best tacos in town" /
// "we go there ..."): a learnt kind of candidate, kept when dev text shows such lines, and
// kept in the file.
TEST(Senter, SplitsBeforeLowerCaseWordsAsDevShows) {
  std::ostringstream log;
  const auto train = treebank(review_docs(36, false));
  // The dev texts differ only in whether the heading and the lower-case line are separate
  // sentences, so only the dev_lines splitter may split before "we".
  const auto dev_lines = Senter::train(train, treebank(review_docs(12, false)), log);
  const auto dev_joined = Senter::train(train, treebank(review_docs(12, true)), log);
  BinaryWriter written;
  dev_lines->write(written);
  // dev_lines is written and read back before the cases run, so the second case checks that the
  // learnt kind of candidate is kept in the file.
  const auto read = read_component_image("senter", component_image("senter", written), "senter.bin");
  struct Case {
    const Senter* senter;
    const char* paragraph;
    std::vector<std::string> sentences;
  } cases[] = {
      {dev_lines.get(), "Best tacos in Bath we go there every night",
       {"Best tacos in Bath", "we go there every night"}},
      {dynamic_cast<const Senter*>(read.get()), "Best tacos in Bath we go there every night",
       {"Best tacos in Bath", "we go there every night"}},
      {dev_lines.get(), "The tacos in York are good . I think we go there every week .",
       {"The tacos in York are good .", "I think we go there every week ."}},
      {dev_joined.get(), "Best tacos in Bath we go there every night",
       {"Best tacos in Bath we go there every night"}},
  };
  for (const Case& c : cases) EXPECT_EQ(split(*c.senter, c.paragraph), c.sentences) << c.paragraph;
}

// A file holds the weights and the abbreviations, checked on reading; one without them is
// refused.
TEST(Senter, RefusesMissingAndBadAbbreviations) {
  std::ostringstream log;
  const auto senter = Senter::train(treebank(training_docs()), {}, log);
  BinaryWriter written;
  senter->write(written);
  const std::string image = component_image("senter", written);
  // The untouched image must load, so any refusal below comes from the changed tail.
  EXPECT_NO_THROW(read_component_image("senter", image, "senter.bin"));
  // Reads the raw bytes that write() produced, wrapped under a test tag. SparseWeights::read takes
  // the weights off the front, so the tests below can append their own tail after them.
  BinaryReader whole(written.image("TEST", 1), "senter.bin", "TEST", 1);
  const SparseWeights weights = SparseWeights::read(whole, 2);

  // Weights with nothing after them must be refused.
  BinaryWriter weights_only;
  weights.write(weights_only);
  EXPECT_THROW(
      read_component_image("senter", component_image("senter", weights_only), "senter.bin"),
      parlune::Error);

  // Each bad entry follows a valid "etc.". The bad entries are: empty; one letter with no stop; a
  // word with no stop; 80 letters plus a stop; and bytes that are not valid UTF-8 followed by a
  // stop. Every such file must throw.
  const std::string bad_words[] = {"", "x", "noperiod", std::string(80, 'a') + ".", "\xff\xfe."};
  for (const std::string& bad : bad_words) {
    BinaryWriter out;
    weights.write(out);
    out.strings({"etc.", bad});
    EXPECT_THROW(read_component_image("senter", component_image("senter", out), "senter.bin"),
                 parlune::Error)
        << bad;
  }
  // Two copies of one abbreviation are refused even with both trailing bytes present and valid.
  BinaryWriter repeated;
  weights.write(repeated);
  repeated.strings({"etc.", "etc."});
  repeated.u8(Senter::kAllCandidates);
  repeated.u8(0);
  EXPECT_THROW(read_component_image("senter", component_image("senter", repeated), "senter.bin"),
               parlune::Error);
}

// The kinds of candidates and the choice of features a file holds: known bits only, a flag of
// 0 or 1, and both bytes must be there.
TEST(Senter, RefusesUnknownKindsOfCandidatesAndFeatures) {
  std::ostringstream log;
  const auto senter = Senter::train(treebank(training_docs()), {}, log);
  BinaryWriter written;
  senter->write(written);
  BinaryReader whole(written.image("TEST", 1), "senter.bin", "TEST", 1);
  const SparseWeights weights = SparseWeights::read(whole, 2);
  struct Case {
    // The candidates byte holds kinds of candidates as bits; the context byte is a flag.
    int candidates, context;  // -1: no byte
    bool accepted;
  } cases[] = {{0, 0, true},
               {Senter::kBeforeOpening, 1, true},
               {Senter::kBeforeLower, 0, true},
               {Senter::kAllCandidates, 1, true},
               {16, 0, false},
               {0x80, 0, false},
               {Senter::kAllCandidates, 2, false},
               {0, 0xFF, false},
               {Senter::kAllCandidates, -1, false},
               {-1, -1, false}};
  // Each case writes the weights, one valid abbreviation and then the bytes chosen. 16 and 0x80
  // are refused, so neither is among the known bits. A context byte of 2 or 0xFF is refused. A
  // missing context byte, or both bytes missing, is refused as well.
  for (const Case& c : cases) {
    BinaryWriter out;
    weights.write(out);
    out.strings({"etc."});
    if (c.candidates >= 0) out.u8(static_cast<uint8_t>(c.candidates));
    if (c.context >= 0) out.u8(static_cast<uint8_t>(c.context));
    const std::string image = component_image("senter", out);
    if (c.accepted)
      EXPECT_NO_THROW(read_component_image("senter", image, "senter.bin"))
          << c.candidates << ' ' << c.context;
    else
      EXPECT_THROW(read_component_image("senter", image, "senter.bin"), parlune::Error)
          << c.candidates << ' ' << c.context;
  }
}

// Through a whole pipeline: a paragraph cut into its sentences.
TEST(Senter, SplitsParagraphsIntoSentences) {
  const auto nlp = parlune::Pipeline::load(PARLUNE_TINY_MODEL);
  struct Case {
    const char* paragraph;
    std::vector<std::string> sentences;
  } cases[] = {
      {"The cat sat on the mat. I like green apples! She reads books every evening.",
       {"The cat sat on the mat.", "I like green apples!", "She reads books every evening."}},
      {"Where is the dog? It sleeps.", {"Where is the dog?", "It sleeps."}},
      {"We went to London, Paris and Rome last year.",
       {"We went to London, Paris and Rome last year."}},
      {"No final stop here", {"No final stop here"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> found;
    // Rebuilds sentences from the pipeline's tokens, opening a new one at each sent_start, as
    // split() does.
    for (const auto& t : (*nlp)(c.paragraph)) {
      if (t.sent_start || found.empty()) found.emplace_back();
      found.back() += t.text + (t.space_after ? " " : "");
    }
    // The last token of each sentence has space_after set when another sentence follows, which
    // leaves a trailing blank to drop.
    for (auto& s : found)
      if (!s.empty() && s.back() == ' ') s.pop_back();
    EXPECT_EQ(found, c.sentences) << c.paragraph;
  }
}
