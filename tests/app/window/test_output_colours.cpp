// Colours in the output box: the colour of every Universal POS, the colours laid on a tagged
// text while its text, copy and saved file stay the job's output, the tooltip, the remembered
// choice, and the statistics of text and file mode through the View menu.
#include <QClipboard>
#include <QLabel>
#include <QSettings>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include "DialogRecorder.h"
#include "MainWindow.h"
#include "TaggedWords.h"
#include "TestPackages.h"
#include "TestResources.h"
#include "helpers/LineSeparator.h"
#include "window/FileListController.h"
#include "window/OutputColours.h"
#include "window/PosHighlighter.h"
#include "window/StatisticsMenu.h"
#include "window/StatisticsWindow.h"

namespace {

// Members are built in declaration order, so the window comes after the test resources and dialog
// recorder and is destroyed before them. Tests that add a package replace the window, so the new
// one is built after the package exists.
struct Fixture {
  TestResources resources;
  DialogRecorder dialogs;
  std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();
};

// "The cats sat on the mat ." with "im" ("in" + "dem") in between, one item each.
std::vector<parlune::Token> sample() {
  // Seven words give six items, because the fourth and fifth share the form "im". The colour test
  // relies on that count.
  return {word("The", "the", "DET", "DT", true),
          word("cats", "cat", "NOUN", "NNS", false, "Number=Plur"),
          word("sat", "sit", "VERB", "VBD"),
          firstOf(word("in", "in", "ADP", "APPR"), "im", 2),
          word("dem", "der", "DET", "ART"),
          word("Paris", "Paris", "PROPN", "NNP"),
          word(".", ".", "PUNCT", ".")};
}

// The background or text colour the block's layout gives character `position`.
QTextCharFormat formatAt(const QTextDocument& document, int position) {
  // Layout format ranges count from the block's start, so the document position is made relative
  // first. For example, a range with start 4 and length 4 covers block offsets 4 to 7, and offset
  // 8 falls outside it.
  const QTextBlock block = document.findBlock(position);
  for (const QTextLayout::FormatRange& range : block.layout()->formats())
    if (position - block.position() >= range.start &&
        position - block.position() < range.start + range.length)
      return range.format;
  // No range covers the position, so the empty format's brushes have no style and colourName
  // reports "none".
  return QTextCharFormat();
}

// Unset brushes compare as the word "none". Set ones give QColor's lowercase "#rrggbb" form,
// matching the tables.
QString colourName(const QBrush& brush) {
  return brush.style() == Qt::NoBrush ? QString("none") : brush.color().name();
}

}  // namespace

class TestOutputColours : public QObject {
  Q_OBJECT

 private slots:
  // Each row pairs a tag with its expected category and its background and text colours. AUX
  // shares the verb colours. "SPACE" and the lowercase "noun" fall to Other. Categories travel as
  // int, so the column needs no metatype of its own.
  void everyUniversalPos_data() {
    QTest::addColumn<QString>("pos");
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("text");
    using C = PosCategory;
    const struct {
      const char* pos;
      PosCategory category;
      const char* background;
      const char* text;
    } rows[] = {{"NOUN", C::Noun, "#56b4e9", "#000000"},
                {"PROPN", C::ProperNoun, "#0072b2", "#ffffff"},
                {"VERB", C::Verb, "#d55e00", "#ffffff"},
                {"AUX", C::Verb, "#d55e00", "#ffffff"},
                {"ADJ", C::Adjective, "#009e73", "#ffffff"},
                {"ADV", C::Adverb, "#e69f00", "#000000"},
                {"PRON", C::Pronoun, "#cc79a7", "#000000"},
                {"NUM", C::Number, "#f0e442", "#000000"},
                {"DET", C::FunctionWord, "none", "none"},
                {"ADP", C::FunctionWord, "none", "none"},
                {"CCONJ", C::FunctionWord, "none", "none"},
                {"SCONJ", C::FunctionWord, "none", "none"},
                {"PART", C::FunctionWord, "none", "none"},
                {"PUNCT", C::Punctuation, "none", "#808080"},
                {"SYM", C::Punctuation, "none", "#808080"},
                {"INTJ", C::Other, "none", "none"},
                {"X", C::Other, "none", "none"},
                {"SPACE", C::Other, "none", "none"},
                {"noun", C::Other, "none", "none"}};
    for (const auto& row : rows)
      QTest::newRow(row.pos) << row.pos << int(row.category) << row.background << row.text;
  }
  // The category is checked first and then the format derived from it; only Other is italic.
  void everyUniversalPos() {
    QFETCH(QString, pos);
    QFETCH(int, category);
    QFETCH(QString, background);
    QFETCH(QString, text);
    const PosCategory got = categoryOfUniversalPos(pos.toStdString());
    QCOMPARE(int(got), category);
    const QTextCharFormat format = PosHighlighter::formatOf(got);
    QCOMPARE(colourName(format.background()), background);
    QCOMPARE(colourName(format.foreground()), text);
    QCOMPARE(format.fontItalic(), got == PosCategory::Other);
  }

  // Each category looks unlike every other, and the legend names each once.
  void categoriesDistinct() {
    // Each category adds a key made of its background, text colour and italic flag. Two categories
    // that looked alike would share a key and leave the set smaller than kPosCategoryCount.
    QSet<QString> looks;
    const QString legend = OutputColours::legendText();
    for (PosCategory category : posCategories()) {
      const QTextCharFormat format = PosHighlighter::formatOf(category);
      looks << colourName(format.background()) + colourName(format.foreground()) +
                   (format.fontItalic() ? "i" : "");
      // QString::count counts substrings, so a category name contained in another would count
      // twice and fail here.
      QCOMPARE(legend.count(coloursOf(category).name), 1);
    }
    QCOMPARE(looks.size(), int(kPosCategoryCount));
  }

  // A model without Universal POS: its tags are read through the engine's explanations.
  void tagsOfModelsWithoutUniversalPos_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("category");
    using C = PosCategory;
    const struct {
      const char* lang;
      const char* tag;
      PosCategory category;
    } rows[] = {{"en", "NNS", C::Noun},        {"en", "NNP", C::ProperNoun},
                {"en", "VBZ", C::Verb},        {"en", "MD", C::Verb},
                {"en", "JJ", C::Adjective},    {"en", "RB", C::Adverb},
                {"en", "PRP", C::Pronoun},     {"en", "CD", C::Number},
                {"en", "DT", C::FunctionWord}, {"en", "IN", C::FunctionWord},
                {"en", ".", C::Punctuation},   {"en", "UH", C::Other},
                {"de", "NN", C::Noun},         {"de", "NE", C::ProperNoun},
                {"de", "VVFIN", C::Verb},      {"de", "ART", C::FunctionWord},
                {"de", "APPR", C::FunctionWord}, {"de", "$.", C::Punctuation},
                {"en", "NOT-A-TAG", C::Other}};
    for (const auto& row : rows)
      QTest::addRow("%s %s", row.lang, row.tag) << row.lang << row.tag << int(row.category);
  }
  void tagsOfModelsWithoutUniversalPos() {
    QFETCH(QString, lang);
    QFETCH(QString, tag);
    QFETCH(int, category);
    QCOMPARE(int(categoryOfTag(tag.toStdString(), lang.toStdString())), category);
  }

  // With colours on, each item gets its first word's colours; the text, a copy and the
  // saved file are the output as it was.
  void coloursLeaveTheTextAlone() {
    Fixture f;
    MainWindow& w = *f.window;
    // Colours start off, so the click turns them on.
    QVERIFY(!w.checkBoxPosColours->isChecked());
    w.checkBoxPosColours->click();
    QString output;
    const TaggedTextPtr words = taggedText(sample(), &output);
    w.colours().showText(output, words);
    // QTRY_VERIFY spins the event loop until colouring is no longer busy; reading the layout
    // earlier could see no formats.
    QTRY_VERIFY(!w.colours().busy());
    const QTextDocument& doc = *w.plainTextEditOutput->document();
    QCOMPARE(w.plainTextEditOutput->toPlainText(), output);
    QCOMPARE(output, QString("The_DT cats_NNS sat_VBD im_APPR+ART Paris_NNP ._."));
    // The items are The_DT, cats_NNS, sat_VBD, im, Paris_NNP and "._.". The "im" item takes the
    // colours of its first word, the ADP "in", which has none.
    const QStringList expected = {"none", "#56b4e9", "#d55e00", "none", "#0072b2", "none"};
    QCOMPARE(int(words->items().size()), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
      const TaggedItem& item = words->items()[i];
      QCOMPARE(colourName(formatAt(doc, item.start).background()), expected[i]);
      // The first and the last character of each item are both checked, so the colour spans the
      // whole item.
      QCOMPARE(colourName(formatAt(doc, item.start + item.length - 1).background()), expected[i]);
    }
    // Item five is the full stop, which is punctuation, so it gets grey text and no background.
    QCOMPARE(colourName(formatAt(doc, words->items()[5].start).foreground()), QString("#808080"));
    // "The_DT" fills positions 0 to 5, so position 6 is the blank before "cats".
    QCOMPARE(colourName(formatAt(doc, 6).background()), QString("none"));  // the blank

    // Select All then Copy puts the box's plain text on the clipboard, which must equal the output
    // with no colour markup.
    w.actionSelect_All->trigger();
    w.actionCopy->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), output);
    QTemporaryDir dir;
    const QString path = dir.filePath("out.txt");
    // The save dialog is replaced so the action writes straight to the temporary path.
    w.files().fileDialogs().dialogs.getSaveFileName = [&](QWidget*, const QString&,
                                                         const QString&, const QString&) {
      return path;
    };
    w.actionSaveOutput->trigger();
    // The saved file is the output plus one line separator, encoded as UTF-8.
    QCOMPARE(readFile(path), (output + lineSeparator()).toUtf8());

    // Off again: no colours left.
    w.actionPosColours->trigger();
    QTRY_VERIFY(!w.colours().busy());
    // Item one, "cats", was blue while colours were on.
    QCOMPARE(colourName(formatAt(doc, words->items()[1].start).background()), QString("none"));
  }

  // A line too long to lay out in colours while the window waits keeps none, and the legend
  // says why; shorter lines are coloured.
  void longLinesStayPlain() {
    Fixture f;
    MainWindow& w = *f.window;
    w.checkBoxPosColours->click();
    std::vector<parlune::Token> tokens;
    // Each token is counted as about ten characters; the check on output.size() below confirms
    // that the real text passes the limit.
    while (tokens.size() * 10 <= PosHighlighter::kLongestColouredLine)
      tokens.push_back(word("words", "word", "NOUN", "NNS"));
    QString output;
    const TaggedTextPtr words = taggedText(tokens, &output);
    QVERIFY(output.size() > PosHighlighter::kLongestColouredLine);
    w.colours().showText(output, words);
    QTRY_VERIFY(!w.colours().busy());
    // Even the first character keeps no background when the line is too long.
    QCOMPARE(colourName(formatAt(*w.plainTextEditOutput->document(), 0).background()),
             QString("none"));
    QVERIFY(w.labelPosLegend->text().contains("without colours"));
    // The short text reuses output, so the box now shows one token. Its noun colour and the
    // vanished note show that each showText starts afresh.
    const TaggedTextPtr one = taggedText({tokens.front()}, &output);
    w.colours().showText(output, one);
    QTRY_VERIFY(!w.colours().busy());
    QCOMPARE(colourName(formatAt(*w.plainTextEditOutput->document(), 0).background()),
             QString("#56b4e9"));
    QVERIFY(!w.labelPosLegend->text().contains("without colours"));
  }

  // The words of another text never colour the box, nor do the words of an emptied one.
  void wordsOnlyForTheirText() {
    Fixture f;
    MainWindow& w = *f.window;
    w.checkBoxPosColours->click();
    QString output;
    const TaggedTextPtr words = taggedText(sample(), &output);
    // The extra " more" makes the text differ from what the words were tagged from, so no words
    // are kept.
    w.colours().showText(output + " more", words);
    QVERIFY(!w.colours().words());
    w.colours().showText(output, words);
    QVERIFY(w.colours().words());
    // Clearing the output drops the words as well.
    w.pushButtonOutputClear->click();
    QVERIFY(!w.colours().words());
  }

  void tooltipNamesLemmaTagAndFeatures() {
    Fixture f;
    MainWindow& w = *f.window;
    QString output;
    // With no words, and here also an empty text, there is no tooltip.
    w.colours().showText(output, nullptr);
    QCOMPARE(w.colours().tooltipAt(0), QString());
    const TaggedTextPtr words = taggedText(sample(), &output);
    w.colours().showText(output, words);
    // Two characters into "cats" still lies in its item. The Features line appears only for a word
    // with features, as "in" and "dem" below show.
    QCOMPARE(w.colours().tooltipAt(output.indexOf("cats") + 2),
             QString("<b>cats</b><br>Lemma: cat<br>POS: NOUN<br>Tag: NNS<br>Features: Number=Plur"));
    // A multiword item lists each of its words under its own form rather than "im", with <hr>
    // between them.
    QCOMPARE(w.colours().tooltipAt(output.indexOf("im_")),
             QString("<b>in</b><br>Lemma: in<br>POS: ADP<br>Tag: APPR<hr>"
                     "<b>dem</b><br>Lemma: der<br>POS: DET<br>Tag: ART"));
    // The first blank lies between items and has no tooltip.
    QCOMPARE(w.colours().tooltipAt(output.indexOf(' ')), QString());
  }

  // Off by default; the check box, the menu entry and the legend agree; the choice outlives
  // the window.
  void choiceRemembered() {
    // Three windows are built in turn, each destroyed before the next, so this test uses its own
    // resources and recorder rather than Fixture.
    TestResources resources;
    DialogRecorder dialogs;
    {
      MainWindow w;
      QVERIFY(!w.actionPosColours->isChecked());
      QVERIFY(w.labelPosLegend->isHidden());
      // Before any choice the settings key is absent, and the default is off.
      QVERIFY(!QSettings().contains(OutputColours::settingsKey()));  // nothing chosen yet
      w.actionPosColours->trigger();
      QVERIFY(w.checkBoxPosColours->isChecked());
      QVERIFY(!w.labelPosLegend->isHidden());
    }
    {
      MainWindow w;
      // The second window takes up the choice made in the first.
      QVERIFY(w.checkBoxPosColours->isChecked());
      QVERIFY(w.actionPosColours->isChecked());
      // Unticking the box unchecks the menu entry too, and the third window starts off.
      w.checkBoxPosColours->click();
      QVERIFY(!w.actionPosColours->isChecked());
    }
    MainWindow w;
    QVERIFY(!w.checkBoxPosColours->isChecked());
  }

  // Text mode: View > Text Statistics shows the figures of the result in the box; before
  // a result it says why there are none.
  void statisticsOfTextMode() {
    Fixture f;
    f.resources.addTinyPackage();
    // The window is rebuilt after the tiny package is added.
    f.window = std::make_unique<MainWindow>();
    MainWindow& w = *f.window;
    w.actionTextStatistics->trigger();
    // With no result yet, the action shows one information dialog and opens no window.
    QCOMPARE(f.dialogs.ofKind(dialogs::Kind::Information).size(), 1);
    QVERIFY(!w.statistics().lastWindow());
    w.plainTextEditUserText->setPlainText("The cat sat on the mat.\nDogs bark.");
    w.pushButtonStart->click();
    // Start is disabled while the job runs; waiting until it is enabled waits for the result.
    QTRY_VERIFY(w.pushButtonStart->isEnabled());
    QVERIFY(w.colours().words());
    w.actionTextStatistics->trigger();
    StatisticsWindow* window = w.statistics().lastWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    // "The cat sat on the mat ." gives 7 tokens and "Dogs bark ." gives 3, so 10 tokens. The 8
    // words are those tokens without the two full stops.
    QCOMPARE(window->statistics().tokens, qint64(10));
    QCOMPARE(window->statistics().sentences, qint64(2));
    QCOMPARE(window->findChild<QLabel*>("figure Words")->text(), QString("8"));
  }

  // File mode: the chosen file of the last file job is tagged again for its figures.
  void statisticsOfAFile() {
    Fixture f;
    f.resources.addTinyPackage();
    f.window = std::make_unique<MainWindow>();
    MainWindow& w = *f.window;
    QTemporaryDir dir;
    const QString path = dir.filePath("story.txt");
    QVERIFY(writeFile(path, "The cat sat on the mat. Dogs bark.\n"));
    w.radioButtonUserFiles->click();
    // In file mode, before any file job, the action also explains itself in one information
    // dialog.
    w.actionTextStatistics->trigger();  // no file job yet
    QCOMPARE(f.dialogs.ofKind(dialogs::Kind::Information).size(), 1);
    w.listWidgetDragDropUserFiles->addFiles({path});
    w.pushButtonStart->click();
    QTRY_VERIFY(w.pushButtonStart->isEnabled());
    QStringList offered;
    // The file chooser is replaced: it records the files offered and picks the first.
    // QStringList::value gives an empty string when the list is empty.
    w.statistics().chooseFile = [&](QWidget*, const QStringList& files) {
      offered = files;
      return files.value(0);
    };
    w.actionTextStatistics->trigger();
    // The file is tagged again, so the window appears only later.
    QTRY_VERIFY(w.statistics().lastWindow());
    QCOMPARE(offered, QStringList({path}));
    // The file holds the same two sentences on one line, so it has the same 10 tokens as in text
    // mode.
    QCOMPARE(w.statistics().lastWindow()->statistics().tokens, qint64(10));
    QVERIFY(w.statistics().lastWindow()->windowTitle().endsWith("story.txt"));
    // Waits for the re-tagging job to finish and Start to be enabled again.
    QTRY_VERIFY(w.pushButtonStart->isEnabled());
  }
};

// QTEST_MAIN supplies main, creating the application and running each private slot. The moc
// include is needed because the Q_OBJECT class lives in a .cpp file.
QTEST_MAIN(TestOutputColours)
#include "test_output_colours.moc"
