// Statistics of a tagged text: the figures of fixed texts, the rows, the CSV bytes and the
// words a real text job records beside its output.
#include <QtTest>

#include "TaggedWords.h"
#include "TestPackages.h"
#include "analysis/TextStatistics.h"
#include "helpers/LineSeparator.h"
#include "jobs/SingleTextProcessor.h"
#include "window/StatisticsWindow.h"

namespace {

// "The cats sat on the mat. They sat there, 2 days!"
std::vector<parlune::Token> english() {
  // The two tokens given true are the first words of the two sentences the English row counts;
  // with three PUNCT tokens this gives 14 tokens but 11 words.
  return {word("The", "the", "DET", "DT", true), word("cats", "cat", "NOUN", "NNS"),
          word("sat", "sit", "VERB", "VBD"),     word("on", "on", "ADP", "IN"),
          word("the", "the", "DET", "DT"),       word("mat", "mat", "NOUN", "NN"),
          word(".", ".", "PUNCT", "."),          word("They", "they", "PRON", "PRP", true),
          word("sat", "sit", "VERB", "VBD"),     word("there", "there", "ADV", "RB"),
          word(",", ",", "PUNCT", ","),          word("2", "2", "NUM", "CD"),
          word("days", "day", "NOUN", "NNS"),    word("!", "!", "PUNCT", ".")};
}

// "Die Kinder spielen im Garten. Sie lachen laut." ("im" is "in" + "dem")
std::vector<parlune::Token> german() {
  // The multiword token "im" is written once but carries two syntactic words, "in" and "dem", so
  // the German row counts 11 tokens, not the 10 written ones, and both "Die" and "dem" add to the
  // lemma "der".
  return {word("Die", "der", "DET", "ART", true),
          word("Kinder", "Kind", "NOUN", "NN"),
          word("spielen", "spielen", "VERB", "VVFIN"),
          firstOf(word("in", "in", "ADP", "APPR"), "im", 2),
          word("dem", "der", "DET", "ART"),
          word("Garten", "Garten", "NOUN", "NN"),
          word(".", ".", "PUNCT", "$."),
          word("Sie", "sie", "PRON", "PPER", true),
          word("lachen", "lachen", "VERB", "VVFIN"),
          word("laut", "laut", "ADV", "ADJD"),
          word(".", ".", "PUNCT", "$.")};
}

// "Dogs bark." from a model without Universal POS: its tags count.
std::vector<parlune::Token> tagsOnly() {
  // An empty first tag string stands for a missing Universal POS, so the parts are keyed by the
  // model's own tags and universalLabels is expected to be false.
  return {word("Dogs", "dog", "", "NNS", true), word("bark", "bark", "", "VBP"),
          word(".", ".", "", ".")};
}

// Joins each part as "label count" in the order textStatistics keeps; the expected rows show count
// descending with ties in alphabetical order, e.g. "NOUN 3, PUNCT 3, DET 2".
QString partsOf(const TextStatistics& s) {
  QStringList parts;
  for (const PosCount& part : s.parts) parts << QString("%1 %2").arg(part.label).arg(part.count);
  return parts.join(", ");
}

// Lists the lemmas of one part as "lemma count"; a label with no part gives an empty string rather
// than a failure.
QString lemmasOf(const TextStatistics& s, const QString& label) {
  QStringList lemmas;
  for (const PosCount& part : s.parts)
    if (part.label == label)
      for (const LemmaCount& lemma : part.lemmas)
        lemmas << QString("%1 %2").arg(lemma.lemma).arg(lemma.count);
  return lemmas.join(", ");
}

}  // namespace

class TestTextStatistics : public QObject {
  Q_OBJECT

 private slots:
  void figuresOfFixedTexts_data() {
    QTest::addColumn<int>("text");
    // Each row gives five figures in this order, compared as one list so a mismatch shows all
    // five.
    QTest::addColumn<QList<qint64>>("counts");  // tokens, words, sentences, types, content
    QTest::addColumn<QString>("ratios");        // type/token ratio, lexical density
    QTest::addColumn<bool>("universal");
    QTest::addColumn<QString>("parts");
    QTest::addColumn<QString>("lemmaLabel");
    QTest::addColumn<QString>("lemmas");
    // English: 9 types among 11 words ("The"/"the" and both "sat" merge), so 9/11 = 0.8182;
    // content words are NOUN 3 + VERB 2 + ADV 1 = 6, so 6/11 = 0.5455, with NUM and PRON left out.
    QTest::newRow("English") << 0 << QList<qint64>{14, 11, 2, 9, 6} << "0.8182 0.5455" << true
                             << "NOUN 3, PUNCT 3, DET 2, VERB 2, ADP 1, ADV 1, NUM 1, PRON 1"
                             << "NOUN"
                             << "cat 1, day 1, mat 1";
    // German: 9 distinct word forms among 9 words give a ratio of 1.0000; NOUN 2 + VERB 2 + ADV 1
    // = 5 content words give 5/9 = 0.5556.
    QTest::newRow("German, a multiword token")
        << 1 << QList<qint64>{11, 9, 2, 9, 5} << "1.0000 0.5556" << true
        << "DET 2, NOUN 2, PUNCT 2, VERB 2, ADP 1, ADV 1, PRON 1"
        << "DET"
        << "der 2";
    // Without universal labels both remaining words count as content: 2 words, 2 types, 2 content
    // words, so both ratios are 1.0000.
    QTest::newRow("model tags only") << 2 << QList<qint64>{3, 2, 1, 2, 2} << "1.0000 1.0000"
                                     << false << ". 1, NNS 1, VBP 1"
                                     << "NNS"
                                     << "dog 1";
  }
  void figuresOfFixedTexts() {
    QFETCH(int, text);
    QFETCH(QList<qint64>, counts);
    QFETCH(QString, ratios);
    QFETCH(bool, universal);
    QFETCH(QString, parts);
    QFETCH(QString, lemmaLabel);
    QFETCH(QString, lemmas);
    // The row's text column indexes this array: 0 English, 1 German, 2 tags only.
    const std::vector<parlune::Token> tokens[] = {english(), german(), tagsOnly()};
    // Only the German row is tagged with the language "de"; the others use "en".
    const TextStatistics s = textStatistics(*taggedText(tokens[text], nullptr, {"text", "tag"},
                                                        text == 1 ? "de" : "en"));
    QCOMPARE(QList<qint64>({s.tokens, s.words, s.sentences, s.types, s.contentWords}), counts);
    // Ratios are printed with four decimals so the comparison does not depend on floating-point
    // digits beyond them.
    QCOMPARE(QString("%1 %2").arg(s.typeTokenRatio, 0, 'f', 4).arg(s.lexicalDensity, 0, 'f', 4),
             ratios);
    QCOMPARE(s.universalLabels, universal);
    QCOMPARE(partsOf(s), parts);
    QCOMPARE(lemmasOf(s, lemmaLabel), lemmas);
  }

  // Twenty lemmas at most per part of speech, most frequent first; a word without a lemma
  // counts under its form in lower case, together with the same lemma.
  void topLemmas() {
    std::vector<parlune::Token> tokens;
    // Lemma li is pushed i + 1 times, so l0 occurs once and l24 occurs 25 times.
    for (int i = 0; i < 25; ++i)
      for (int n = 0; n <= i; ++n)
        tokens.push_back(word("w" + std::to_string(i), "l" + std::to_string(i), "NOUN", "NN"));
    // This form has no lemma, so it counts as "l24", raising l24 to 26, as the front of the list
    // checks.
    tokens.push_back(word("L24", "", "NOUN", "NN"));
    const TextStatistics s = textStatistics(*taggedText(tokens));
    QCOMPARE(s.parts.size(), std::size_t(1));
    const std::vector<LemmaCount>& lemmas = s.parts[0].lemmas;
    QCOMPARE(lemmas.size(), std::size_t(20));
    QCOMPARE(lemmas.front().lemma, QString("l24"));
    QCOMPARE(lemmas.front().count, qint64(26));
    // Twenty kept, most frequent first, runs from l24 down to l5 (24 - 5 + 1 = 20); l0 to l4 are
    // cut.
    QCOMPARE(lemmas.back().lemma, QString("l5"));
  }

  // White space is no token; an empty text has no figures and no parts.
  void whiteSpaceAndEmpty() {
    parlune::Token space = word("\n", "\n", "SPACE", "_SP");
    const TextStatistics s =
        textStatistics(*taggedText({word("Hi", "hi", "INTJ", "UH", true), space}));
    // The newline token tagged SPACE is left out, so only "Hi" counts.
    QCOMPARE(s.tokens, qint64(1));
    QCOMPARE(partsOf(s), QString("INTJ 1"));
    const TextStatistics none = textStatistics(*taggedText({}));
    QCOMPARE(QList<qint64>({none.tokens, none.words, none.sentences, none.types}),
             QList<qint64>({0, 0, 0, 0}));
    // With zero words the ratio is 0.0, not a division by zero.
    QCOMPARE(none.typeTokenRatio, 0.0);
    QVERIFY(none.parts.empty());
  }

  // One header row, fields with commas and quotes quoted, UTF-8, the platform's line ends.
  void csvBytes() {
    // 4 tokens, of which the two PUNCT ones are not words, so 2 words, 2 types and 2 content words
    // (PROPN, VERB).
    const TextStatistics s = textStatistics(
        *taggedText({word("Zoë", "Zoë", "PROPN", "NNP", true), word("said", "say", "VERB", "VBD"),
                     word(",", ",", "PUNCT", ","), word("\"", "\"", "PUNCT", "``")}));
    QTemporaryDir dir;
    const QString path = dir.filePath("statistics.csv");
    // The last argument stands in for the save dialog and returns the chosen path, so saveAsCsv
    // writes without user input.
    StatisticsWindow window(s, "Input text", "en_core_web_sm", [&](QWidget*) { return path; });
    window.saveAsCsv();
    // Part shares are of all tokens (PUNCT 2/4 = 0.5000); lemma shares are within their part (each
    // PUNCT lemma 1/2). A quote field becomes four quote characters and a comma field is quoted,
    // and the quote lemma sorts before the comma one.
    const QList<QByteArray> lines = {"Section,Item,Part of speech,Count,Share",
                                     "Figures,Tokens,,4,",
                                     "Figures,Words,,2,",
                                     "Figures,Sentences,,1,",
                                     "Figures,Types,,2,",
                                     "Figures,Content words,,2,",
                                     "Figures,Type/token ratio,,,1.0000",
                                     "Figures,Lexical density,,,1.0000",
                                     "Parts of speech,,PUNCT,2,0.5000",
                                     "Parts of speech,,PROPN,1,0.2500",
                                     "Parts of speech,,VERB,1,0.2500",
                                     "Lemmas,\"\"\"\",PUNCT,1,0.5000",
                                     "Lemmas,\",\",PUNCT,1,0.5000",
                                     "Lemmas,Zo\xC3\xAB,PROPN,1,1.0000",
                                     "Lemmas,say,VERB,1,1.0000"};
    QByteArray expected;
    // Every row, the last included, ends in the platform's line separator; in the clipboard table
    // checked next, rows 11 and 12 are the two PUNCT lemma rows, unquoted and separated by tabs.
    for (const QByteArray& line : lines) expected += line + lineSeparator().toUtf8();
    QCOMPARE(readFile(path), expected);
    // The clipboard's table: the same rows with tabs.
    QCOMPARE(statisticsTabbed(s).section('\n', 11, 12), QString("Lemmas\t\"\tPUNCT\t1\t0.5000\n"
                                                                "Lemmas\t,\tPUNCT\t1\t0.5000"));
  }

  // A text job records each word beside its output: every item's characters are the item as
  // formatted, in two layouts and with rows and long lines cut into pieces.
  void jobRecordsItsWords_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("replace");
    // Each row gives the layout name and the replace flag handed to SingleTextProcessor.
    QTest::newRow("horizontal rows") << "horizontal" << false;
    QTest::newRow("vertical rows") << "vertical" << false;
    QTest::newRow("one line") << "horizontal" << true;
  }
  void jobRecordsItsWords() {
    QFETCH(QString, layout);
    QFETCH(bool, replace);
    static const NlpPipeline nlp = parlune::Pipeline::load(PARLUNE_TINY_MODEL);
    QString text;
    // Pieces with i divisible by 7 (0, 7, ..., 2996) are "Dogs bark." paragraphs: 429 of them. The
    // other 2571 are the seven-token sentence, so 429 * 3 + 2571 * 7 = 19284 tokens are expected.
    for (int i = 0; i < 3000; ++i) text += i % 7 ? "The cat sat on the mat. " : "Dogs bark.\n\n";
    SingleTextProcessor job({nlp, {"text", "tag", "lemma"}, layout, replace, text});
    const QString output = job.get_results();
    const TaggedTextPtr words = job.analysis();
    QVERIFY(words);
    // Item positions are offsets into the output QString, so the recorded length must equal
    // output.size().
    QCOMPARE(words->textLength(), output.size());
    QCOMPARE(words->modelName(), QString("en_core_web_sm"));
    // The horizontal layout joins a word's fields with '_', the vertical one with a tab.
    const QChar fieldSep = layout == "horizontal" ? '_' : '\t';
    qsizetype end = 0;
    for (const TaggedItem& item : words->items()) {
      // Items must be in order and must not overlap: each starts at or after the end of the one
      // before.
      QVERIFY(item.start >= end);
      end = item.start + item.length;
      // Only the item's first word is checked against the characters recorded for it.
      const TaggedWord& w = words->words()[item.firstWord];
      QCOMPARE(output.mid(item.start, item.length),
               QStringList({words->string(w.form), words->string(w.tag), words->string(w.lemma)})
                   .join(fieldSep));
    }
    const TextStatistics s = textStatistics(*words);
    QCOMPARE(s.tokens, qint64(words->words().size()));
    // 3000 / 7 * 3 + 3 counts the 429 short paragraphs of three tokens; (3000 - 429) * 7 counts
    // the long sentences.
    QCOMPARE(s.tokens, qint64(3000 / 7 * 3 + 3 + (3000 - 3000 / 7 - 1) * 7));
  }
};

// QTEST_MAIN is used rather than the GUI-less main because csvBytes builds a StatisticsWindow
// widget.
QTEST_MAIN(TestTextStatistics)
#include "test_text_statistics.moc"
