// The text job: display options, layouts, line-ending rules, signal order, stop and failure.
#include <QSignalSpy>
#include <QtTest>

#include "helpers/LineSeparator.h"
#include "jobs/DisplayOptions.h"
#include "jobs/SingleTextProcessor.h"
#include "jobs/TokenFormatter.h"

namespace {

// Known sentence for the formatting tests; the check below requires the tiny model to split it
// into at least six tokens.
const char* const kSentence = "The cat sat on the mat.";

NlpPipeline tinyModel() {
  // The function-local static loads the tiny model once, on the first call, and every later call
  // returns that same loaded pipeline, so the tests don't reload it.
  static const NlpPipeline nlp = parlune::Pipeline::load(PARLUNE_TINY_MODEL);
  return nlp;
}

// Defaults give a text-only, horizontal job that keeps line endings; tests that call
// process_text_line directly pass an empty text because the stored text is then unused.
SingleTextProcessorParams params(const QString& text, const QStringList& order = {"text"},
                                 const QString& layout = "horizontal", bool replace = false) {
  SingleTextProcessorParams p;
  p.nlp = tinyModel();
  p.display_order = order;
  p.display_format = layout;
  p.replace_line_endings = replace;
  p.text = text;
  return p;
}

// Any key other than "text", "pos" or "tag" falls back to the lemma, so a misspelled key silently
// yields lemmas rather than failing.
QString fieldOf(const parlune::Token& token, const QString& key) {
  if (key == "text") return QString::fromStdString(token.text);
  if (key == "pos") return QString::fromStdString(token.pos);
  if (key == "tag") return QString::fromStdString(token.tag);
  return QString::fromStdString(token.lemma);
}

// Records the names of the job signals in the order of emission.
QStringList signalOrder(JobWorker& worker) {
  // The lambdas capture a pointer to the heap list, and the list is read right after start()
  // returns, so the recorded order holds only because start() emits all its signals before
  // returning.
  auto* order = new QStringList;
  QObject::connect(&worker, &JobWorker::signalProgress,
                   [order](int v) { *order << QString("progress %1").arg(v); });
  QObject::connect(&worker, &JobWorker::signalResult,
                   [order](const QString&) { *order << "result"; });
  // Records the time signal's label (such as "Time taken" or "Stopped"), not its duration, so the
  // order comparison stays exact.
  QObject::connect(&worker, &JobWorker::signalTime,
                   [order](const QString& label, double) { *order << label; });
  QObject::connect(&worker, &JobWorker::signalWarning,
                   [order](const QString&) { *order << "warning"; });
  QObject::connect(&worker, &JobWorker::signalFinished, [order] { *order << "finished"; });
  worker.start();
  QStringList out = *order;
  delete order;
  return out;
}

// A job whose engine fails on the second row.
class FailingTextProcessor : public SingleTextProcessor {
 public:
  using SingleTextProcessor::SingleTextProcessor;

 protected:
  // Only a row that is exactly "bad" throws; every other row goes to the real engine, so
  // "good\nbad\ngood" fails on its second row.
  std::vector<parlune::Token> tokenize(std::string_view text) const override {
    if (text == "bad") throw parlune::Error("the engine broke");
    return SingleTextProcessor::tokenize(text);
  }
};

}  // namespace

class TestTextJob : public QObject {
  Q_OBJECT

 private slots:
  // Each option's name spells its fields in order ("word" the text, "pos_tag" or "tag" the
  // fine-grained tag); the options differ, and the preselected one is among them.
  void displayOptionsSpellTheirFields() {
    // Both "pos_tag" and "tag" map to the tag field. An unknown word becomes "?word", which no
    // component can equal, so a name that doesn't spell its components fails the comparison.
    const QMap<QString, QString> fieldOfWord = {
        {"word", "text"}, {"pos", "pos"}, {"pos_tag", "tag"}, {"tag", "tag"}, {"lemma", "lemma"}};
    QSet<QStringList> seen;
    QStringList names;
    for (const DisplayOption& option : displayOptions()) {
      QStringList spelled;
      for (const QString& word : option.name.split('+'))
        spelled << fieldOfWord.value(word, "?" + word);
      QCOMPARE(option.components, spelled);
      // Rejects two options that share the same component list, naming the offender.
      QVERIFY2(!seen.contains(option.components), qPrintable(option.name));
      seen.insert(option.components);
      names << option.name;
    }
    QCOMPARE(names.size(), 12);
    QVERIFY(names.contains("word+pos_tag"));
  }

  // Each option and layout on a known sentence: the fields in the option's order, joined
  // by "_" and blanks (horizontal) or tabs and line feeds (vertical).
  void formatsEveryOptionInBothLayouts_data() {
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("layout");
    // One row per option and layout, so the twelve options give 24 rows.
    for (const DisplayOption& option : displayOptions())
      for (const QString layout : {"horizontal", "vertical"})
        QTest::newRow(qPrintable(option.name + " " + layout)) << option.components << layout;
  }
  void formatsEveryOptionInBothLayouts() {
    QFETCH(QStringList, fields);
    QFETCH(QString, layout);

    // The expected text is built straight from the model's tokens, so this test checks the job's
    // joining, not the model's tags.
    const bool horizontal = layout == "horizontal";
    QStringList items;
    for (const parlune::Token& token : (*tinyModel())(kSentence)) {
      QStringList parts;
      for (const QString& key : fields) parts << fieldOf(token, key);
      items << parts.join(horizontal ? "_" : "\t");
    }
    // Guards against a trivial tokenization that would make the comparison below say little.
    QVERIFY(items.size() >= 6);
    SingleTextProcessor job(params(kSentence, fields, layout));
    // For example, text+tag in horizontal layout gives items like "The_DT" joined by blanks, while
    // vertical gives "The\tDT" lines joined by line feeds.
    QCOMPARE(job.process_text_line(kSentence), items.join(horizontal ? " " : "\n"));
  }

  // The formatter on two made-up tokens, one with an empty tag and lemma, written out.
  void formatterLiterals_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("horizontal");
    QTest::addColumn<QString>("vertical");
    // The second token has an empty tag and lemma, yet its separators stay: "lemma" gives "the "
    // with a trailing blank, and "word+lemma+pos" gives "cat_dog__NOUN". The "_" inside "cat_dog"
    // is left unescaped.
    QTest::newRow("word") << "word"
                          << "The cat_dog"
                          << "The\ncat_dog";
    QTest::newRow("pos") << "pos"
                         << "DET NOUN"
                         << "DET\nNOUN";
    QTest::newRow("lemma") << "lemma"
                           << "the "
                           << "the\n";
    QTest::newRow("word+pos_tag") << "word+pos_tag"
                                  << "The_DT cat_dog_"
                                  << "The\tDT\ncat_dog\t";
    QTest::newRow("word+lemma+pos") << "word+lemma+pos"
                                    << "The_the_DET cat_dog__NOUN"
                                    << "The\tthe\tDET\ncat_dog\t\tNOUN";
    QTest::newRow("word+tag+pos+lemma") << "word+tag+pos+lemma"
                                        << "The_DT_DET_the cat_dog__NOUN_"
                                        << "The\tDT\tDET\tthe\ncat_dog\t\tNOUN\t";
  }
  void formatterLiterals() {
    QFETCH(QString, option);
    QFETCH(QString, horizontal);
    QFETCH(QString, vertical);
    // Two default tokens; only the first is given every field and space_after.
    std::vector<parlune::Token> tokens(2);
    tokens[0].text = "The", tokens[0].lemma = "the", tokens[0].pos = "DET", tokens[0].tag = "DT";
    tokens[0].space_after = true;
    tokens[1].text = "cat_dog", tokens[1].pos = "NOUN";
    QStringList components;
    for (const DisplayOption& o : displayOptions())
      if (o.name == option) components = o.components;
    QCOMPARE(TokenFormatter(components, "horizontal").format(tokens), horizontal);
    QCOMPARE(TokenFormatter(components, "vertical").format(tokens), vertical);
    // Any layout string other than "horizontal" is formatted as vertical.
    QCOMPARE(TokenFormatter(components, "anything else").format(tokens), vertical);
    // An empty token list gives an empty string, with no separators.
    QCOMPARE(TokenFormatter(components, "horizontal").format({}), QString());
  }

  // The tiny model's tags of a known sentence, written out.
  void taggedSentenceLiterals() {
    SingleTextProcessor horizontal(params("", {"text", "tag"}));
    QCOMPARE(horizontal.process_text_line("The cat sat."), QString("The_DT cat_NN sat_VBD ._."));
    SingleTextProcessor vertical(params("", {"text", "pos", "lemma"}, "vertical"));
    QCOMPARE(vertical.process_text_line("The cat sat."),
             QString("The\tDET\tthe\ncat\tNOUN\tcat\nsat\tVERB\tsit\n.\tPUNCT\t."));
    // The blank line between the two rows collapses, so the result has just two rows joined by the
    // platform separator.
    SingleTextProcessor rows(params("The cat sat.\n\nA dog ran.", {"text", "tag"}));
    QCOMPARE(rows.get_results(),
             "The_DT cat_NN sat_VBD ._." + lineSeparator() + "A_DT dog_JJ ran_NN ._.");
  }

  // A multiword token whose words do not spell it is one item that keeps the written word and
  // joins its words' fields with "+"; words that spell their token stay items of their own.
  void multiwordTokens() {
    SingleTextProcessorParams french = params("", {"text", "pos", "lemma"});
    // Replaces the shared English model with the multiword-token model for this job only.
    french.nlp = parlune::Pipeline::load(PARLUNE_TINY_MWT_MODEL);
    // "Du" and "au" keep their written form, while their words' fields are joined: ADP+DET, and
    // the lemmas de+le or à+le.
    QCOMPARE(SingleTextProcessor(french).process_text_line("Du pain tombe au parc."),
             QString("Du_ADP+DET_de+le pain_NOUN_pain tombe_VERB_tomber au_ADP+DET_à+le "
                     "parc_NOUN_parc ._PUNCT_."));
    french.display_order = QStringList{"text"};
    french.display_format = "vertical";
    // With the text field alone, each token is one line, so the multiword "du" is still a single
    // line.
    QCOMPARE(SingleTextProcessor(french).process_text_line("Le chat mange du pain."),
             QString("Le\nchat\nmange\ndu\npain\n."));
    // The tiny English treebank writes "It's" as a range of "It" + "'s".
    const auto english = (*tinyModel())("It's raining");
    // "It's" is a multiword token whose words spell it, so the formatter emits "It" and "'s" as
    // separate items.
    QCOMPARE(english.at(0).mwt_text, std::string("It's"));
    QCOMPARE(TokenFormatter({"text"}, "horizontal").format(english), QString("It 's raining"));
  }

  void wordOptionGivesSurfaceTexts() {
    SingleTextProcessor job(params("The cat_dog sat."));
    // Underscores inside a word pass through untouched in text-only output.
    QCOMPARE(job.process_text_line("The cat_dog sat."), QString("The cat_dog sat ."));
    SingleTextProcessor vertical(params("", {"text", "tag"}, "vertical"));
    const QStringList lines = vertical.process_text_line("The cat sat.").split('\n');
    // Four tokens give four lines, and text+tag puts exactly one tab on each line.
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[0].startsWith("The\t"));
    QCOMPARE(lines[0].count('\t'), 1);
  }

  // The line-ending rules: the expected rows are formatted one by one and joined by the
  // platform's line separator.
  void lineEndings_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QStringList>("rows");
    // Rules pinned here: a run of CR, LF or CR LF breaks is one row separator, and a leading or
    // trailing run adds one empty row. With replace set, each run becomes one blank, and a blank
    // before the break stays, so "ab \ncd" gives two blanks.
    QTest::newRow("empty text: one empty row") << "" << false << QStringList{""};
    QTest::newRow("three breaks count as one")
        << "ab cd\n\n\nef" << false << QStringList{"ab cd", "ef"};
    QTest::newRow("leading breaks: one empty row") << "\n\nab" << false << QStringList{"", "ab"};
    QTest::newRow("trailing break: one empty row") << "ab\n" << false << QStringList{"ab", ""};
    QTest::newRow("CR, LF, CR LF, CR LF LF")
        << "ab\rcd\nef\r\ngh\r\n\nij" << false << QStringList{"ab", "cd", "ef", "gh", "ij"};
    // The whole text is a single run of breaks, so it yields an empty row before it and another
    // after it.
    QTest::newRow("only breaks: two empty rows") << "\r\n\n\r" << false << QStringList{"", ""};
    QTest::newRow("replace: one line") << "ab\ncd\r\n\nef" << true << QStringList{"ab cd ef"};
    QTest::newRow("replace: blank before break") << "ab \ncd" << true << QStringList{"ab  cd"};
    QTest::newRow("replace: empty text") << "" << true << QStringList{""};
  }
  void lineEndings() {
    QFETCH(QString, text);
    QFETCH(bool, replace);
    QFETCH(QStringList, rows);
    // Each case is checked in both layouts, and every expected row is formatted separately with
    // the same job.
    for (const QString layout : {"horizontal", "vertical"}) {
      SingleTextProcessor job(params(text, {"text", "tag"}, layout, replace));
      QStringList formatted;
      for (const QString& row : rows) formatted << job.process_text_line(row);
      QCOMPARE(job.get_results(), formatted.join(lineSeparator()));
    }
  }

  void lineEndingsConcrete() {
    SingleTextProcessor keep(params("ab cd\n\n\nef"));
    QCOMPARE(keep.get_results(), "ab cd" + lineSeparator() + "ef");
    SingleTextProcessor replace(params("ab\ncd\r\n\nef", {"text"}, "horizontal", true));
    QCOMPARE(replace.get_results(), QString("ab cd ef"));
    SingleTextProcessor empty(params(""));
    // Empty text is one empty row, which formats to an empty string.
    QCOMPARE(empty.get_results(), QString());
  }

  void signalsInOrder() {
    SingleTextProcessor job(params("ab"));
    QSignalSpy results(&job, &JobWorker::signalResult);
    QSignalSpy times(&job, &JobWorker::signalTime);
    // -1 is emitted before the result, 100 after it, then the timing label and finished.
    QCOMPARE(signalOrder(job),
             QStringList({"progress -1", "result", "progress 100", "Time taken", "finished"}));
    QCOMPARE(results.first().first().toString(), QString("ab"));
    // The second argument of the time signal is the elapsed value, which must not be negative.
    QVERIFY(times.first().at(1).toDouble() >= 0.0);
  }

  void stopEndsWithoutResult() {
    SingleTextProcessor job(params("ab\ncd\nef"));
    // A stop requested before start means no result is sent and progress 100 is never emitted; the
    // time label becomes "Stopped".
    job.requestStop();
    QCOMPARE(signalOrder(job), QStringList({"progress -1", "Stopped", "finished"}));
  }

  void engineFailureBecomesWarning() {
    FailingTextProcessor job(params("good\nbad\ngood"));
    QSignalSpy warnings(&job, &JobWorker::signalWarning);
    // The engine error on the second row replaces both the result and progress 100 with one
    // warning, but timing and finished still follow.
    QCOMPARE(signalOrder(job), QStringList({"progress -1", "warning", "Time taken", "finished"}));
    // The warning carries the exception's message.
    QVERIFY(warnings.first().first().toString().contains("the engine broke"));
  }
};

QTEST_MAIN(TestTextJob)
#include "test_text_job.moc"
