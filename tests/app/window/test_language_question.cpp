// Start on a typed text that looks like another language than the selected model's: the
// question, and what each of its answers does.
#include <QtTest>

#include "DialogRecorder.h"
#include "MainWindow.h"
#include "TestResources.h"
#include "window/ModelChooser.h"

namespace {

// A German sentence, long enough for its language to be placed.
const QString kGerman = QStringLiteral(
    "Im Sommer fahren wir mit den Kindern an die Nordsee und bleiben dort zwei Wochen.");

// Always installs the tiny English package and optionally a German one. The window is built after
// the packages, so it lists them; the German text is typed in.
struct Fixture {
  explicit Fixture(bool withGerman) {
    resources.addTinyPackage();
    if (withGerman) resources.addTinyPackage(forEngine("de_core_news_sm-1.0.0-py3-none-any.whl"));
    window = std::make_unique<MainWindow>();
    window->plainTextEditUserText->setPlainText(kGerman);
  }
  // Sets the answer back to -1, so an answer set by one test never carries into the next fixture.
  ~Fixture() { dialogs::setQuestionAnswer(-1); }
  TestResources resources;
  DialogRecorder dialogs;
  std::unique_ptr<MainWindow> window;
};

QString englishKey() { return forEngine("en_core_web_sm-1.0.0"); }

}  // namespace

class TestLanguageQuestion : public QObject {
  Q_OBJECT

 private slots:
  // No answer is set here, and the question ends with no job started and nothing changed.
  void cancelLeavesEverythingAsItWas() {
    Fixture f(true);
    f.window->plainTextEditOutput->setPlainText("old");
    f.window->pushButtonStart->click();
    const auto asked = f.dialogs.ofKind(dialogs::Kind::Question);
    QCOMPARE(asked.size(), 1);
    // The recorded text is the question, a "\n---\n" separator, then the button labels joined with
    // '|'.
    QCOMPARE(asked[0].text,
             QStringLiteral("This text looks German, but the selected model is English.\n---\n"
                            "Use German|Keep English|Cancel"));
    QVERIFY(f.window->jobThread() == nullptr);
    QCOMPARE(f.window->plainTextEditOutput->toPlainText(), QStringLiteral("old"));
    QCOMPARE(f.window->models().selectedKey().value_or(""), englishKey());
  }

  void keepTagsWithTheSelectedModel() {
    Fixture f(true);
    // Answer 1 picks the second button, "Keep English".
    dialogs::setQuestionAnswer(1);
    f.window->pushButtonStart->click();
    QVERIFY(f.window->jobThread() != nullptr);
    QTRY_VERIFY(f.window->pushButtonStart->isEnabled());
    // The output starts with the first word followed by the tag separator, so English tagging ran
    // on the German text.
    QVERIFY(f.window->plainTextEditOutput->toPlainText().startsWith("Im_"));
    QCOMPARE(f.window->models().selectedKey().value_or(""), englishKey());
  }

  void useSwitchesToTheModelOfTheText() {
    Fixture f(true);
    // Answer 0 picks "Use German", which changes the chosen model before the job runs.
    dialogs::setQuestionAnswer(0);
    f.window->pushButtonStart->click();
    QCOMPARE(f.window->models().selectedKey().value_or(""), forEngine("de_core_news_sm-1.0.0"));
    QTRY_VERIFY(f.window->pushButtonStart->isEnabled());
  }

  // With no German model installed, the first button offers the model manager instead.
  void withoutSuchAModelTheManagerIsOffered() {
    Fixture f(false);
    f.window->pushButtonStart->click();
    const auto asked = f.dialogs.ofKind(dialogs::Kind::Question);
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked[0].text.endsWith("Language Model Manager...|Keep English|Cancel"));
    QVERIFY(asked[0].text.contains("No German model is installed"));
    QVERIFY(f.window->jobThread() == nullptr);
  }

  void textOfTheModelsLanguageOrUnplacedIsNotAsked() {
    // An English sentence, only digits and a date, and a single word: none of them brings up the
    // question.
    for (const QString& text :
         {QStringLiteral("The weather was lovely, so we walked along the river after lunch."),
          QStringLiteral("12 345 678 2024-03-09"), QStringLiteral("Hallo")}) {
      // Each text gets a fresh fixture and window.
      Fixture f(true);
      f.window->plainTextEditUserText->setPlainText(text);
      f.window->pushButtonStart->click();
      QCOMPARE(f.dialogs.ofKind(dialogs::Kind::Question).size(), 0);
      QVERIFY(f.window->jobThread() != nullptr);
      QTRY_VERIFY(f.window->pushButtonStart->isEnabled());
    }
  }
};

QTEST_MAIN(TestLanguageQuestion)
#include "test_language_question.moc"
