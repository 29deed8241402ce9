// The tag set viewer: which labels it lists, their explanations, and the dialog itself.
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QTextEdit>
#include <QtTest>
#include <stdexcept>

#include "DialogRecorder.h"
#include "MainWindow.h"
#include "TestResources.h"
#include "helpers/GetBaseNames.h"
#include "models/TagSetLabels.h"
#include "models/TagSetViewer.h"
#include "parlune/nlp.h"
#include "window/HelpMenu.h"
#include "window/ModelChooser.h"

namespace {

// The Help menu's tag set alone: a language list with its chooser, and the menu over them.
struct TagSetMenu {
  TagSetMenu()
      : models(&list, ModelStore::inResourceFolder(GetBaseNames().resourceFolder()), nullptr),
        menu(GetBaseNames(), models, nullptr) {
    models.refill();
  }
  QComboBox list;
  ModelChooser models;
  HelpMenu menu;
};

// A model described only by its components' label lists.
class FakeModel : public ComponentLabels {
 public:
  explicit FakeModel(QMap<QString, QStringList> components) : components_(std::move(components)) {}
  bool hasComponent(const QString& name) const override { return components_.contains(name); }
  QStringList labels(const QString& name) const override { return components_.value(name); }

 private:
  QMap<QString, QStringList> components_;
};

QStringList taggerLabelsOf(const QString& modelFolder) {
  QFile meta(modelFolder + "/meta.json");
  if (!meta.open(QIODevice::ReadOnly)) return {};
  QStringList labels;
  for (const QJsonValue& v :
       QJsonDocument::fromJson(meta.readAll()).object()["labels"].toObject()["tagger"].toArray())
    labels << v.toString();
  return labels;
}

QString explanation(const QString& label) {
  return QString::fromStdString(parlune::explain(label.toStdString()).value_or(""));
}

}  // namespace

class TestTagSetViewer : public QObject {
  Q_OBJECT

 private slots:
  void labelsByComponent_data() {
    QTest::addColumn<QStringList>("tagger");
    QTest::addColumn<QStringList>("morphologizer");
    QTest::addColumn<QStringList>("expected");
    const QStringList none = {"<none>"};
    QTest::newRow("tagger: its order, unsorted")
        << QStringList{"VBZ", "NN", "_SP", "$"} << none << QStringList{"VBZ", "NN", "_SP", "$"};
    QTest::newRow("morphologizer: coarse tags, unique, sorted")
        << none << QStringList{"POS=NOUN|Number=Sing", "Number=Plur|POS=NOUN", "POS=ADJ"}
        << QStringList{"ADJ", "NOUN"};
    QTest::newRow("morphologizer label without POS=")
        << none << QStringList{"Number=Sing", "POS=PROPN|Number=Sing"} << QStringList{"PROPN"};
    QTest::newRow("morphologizer: sorted by character code")
        << none << QStringList{"POS=b", "POS=B", "POS=_SP", "POS=ADJ"}
        << QStringList{"ADJ", "B", "_SP", "b"};
    QTest::newRow("both: the tagger wins")
        << QStringList{"NN"} << QStringList{"POS=NOUN"} << QStringList{"NN"};
    QTest::newRow("neither") << none << none << QStringList();
  }
  void labelsByComponent() {
    QFETCH(QStringList, tagger);
    QFETCH(QStringList, morphologizer);
    QFETCH(QStringList, expected);
    QMap<QString, QStringList> components{{"attribute_ruler", {"x"}}};
    if (tagger != QStringList{"<none>"}) components["tagger"] = tagger;
    if (morphologizer != QStringList{"<none>"}) components["morphologizer"] = morphologizer;
    QCOMPARE(tagSetLabels(FakeModel(components)), expected);
  }

  void labelLines() {
    QCOMPARE(tagSetText({}), QString());
    QCOMPARE(tagSetText({"NOUN", "ADJ"}), QString("NOUN\tnoun\nADJ\tadjective"));
    QCOMPARE(tagSetText({"NN", "no-such-label"}),
             QString("NN\tnoun, singular or mass\nno-such-label\t"));
    const Explainer failsOnB = [](const QString& label) -> std::optional<QString> {
      if (label == "B") throw std::runtime_error("broken");
      return "about " + label;
    };
    QCOMPARE(tagSetText({"A", "B", "C"}, failsOnB), QString("A\tabout A\nB\t\nC\tabout C"));
  }

  // The tiny model through the Help menu: the tagger's fine-grained tags in the model's order.
  void taggerModelInViewer() {
    TestResources resources;
    const QString folder = resources.addTinyModelFolder();
    DialogRecorder dialogs;
    MainWindow w;
    QVERIFY(!w.help().tagSetViewer());
    w.actionTagSet->trigger();
    QVERIFY2(w.help().tagSetViewer(), qPrintable(dialogs.summary()));
    TagSetViewer& viewer = *w.help().tagSetViewer();
    QVERIFY(viewer.isVisible());
    QVERIFY(viewer.isModal());
    QVERIFY(!viewer.parent());
    QCOMPARE(viewer.size(), QSize(800, 600));
    QVERIFY(viewer.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(viewer.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                      Qt::WindowContextHelpButtonHint)));
    QVERIFY(viewer.textEditTagset->isReadOnly());
    QCOMPARE(viewer.labelHeader->text(), forEngine("English (en_core_web_sm-1.0.0)"));

    const QStringList labels = taggerLabelsOf(folder);
    QVERIFY(labels.contains("NN") && labels.contains("VBZ") && labels.contains("_SP"));
    QStringList expected;
    for (const QString& label : labels) expected << label + "\t" + explanation(label);
    QCOMPARE(viewer.textEditTagset->toPlainText().split('\n'), expected);
  }

  // A model without a tagger: the coarse tags of its morphologizer labels, explained.
  void morphologizerModelInViewer() {
    TestResources resources;
    const QString folder = resources.addTinyModelFolder();
    QFile meta(folder + "/meta.json");
    QVERIFY(meta.open(QIODevice::ReadOnly));
    QJsonObject json = QJsonDocument::fromJson(meta.readAll()).object();
    meta.close();
    QJsonArray pipeline;
    for (const QJsonValue& name : json["pipeline"].toArray())
      if (name.toString() != "tagger") pipeline << name;
    json["pipeline"] = pipeline;
    QVERIFY(meta.open(QIODevice::WriteOnly | QIODevice::Truncate));
    meta.write(QJsonDocument(json).toJson());
    meta.close();

    DialogRecorder dialogs;
    TagSetMenu w;
    w.menu.showTagSet();
    QVERIFY2(w.menu.tagSetViewer(), qPrintable(dialogs.summary()));
    const QStringList lines = w.menu.tagSetViewer()->textEditTagset->toPlainText().split('\n');
    QVERIFY(lines.contains("NOUN\tnoun"));
    QVERIFY(lines.contains("ADJ\tadjective"));
    QVERIFY(lines.contains("PUNCT\tpunctuation"));
    for (const QString& line : lines) QVERIFY2(!line.endsWith('\t'), qPrintable(line));
  }

  // A new dialog per request, its header the entry current at the time.
  void twiceInARow() {
    TestResources resources;
    resources.addTinyModelFolder();
    resources.addTinyModelFolder(forEngine("en_core_web_md-1.0.0"));
    DialogRecorder dialogs;
    TagSetMenu w;
    QCOMPARE(w.list.count(), 2);
    w.list.setCurrentIndex(0);
    w.menu.showTagSet();
    QPointer<TagSetViewer> first = w.menu.tagSetViewer();
    QVERIFY(first);
    QCOMPARE(first->labelHeader->text(), w.list.itemText(0));
    w.list.setCurrentIndex(1);
    w.menu.showTagSet();
    QVERIFY(!first);
    QVERIFY(w.menu.tagSetViewer());
    QCOMPARE(w.menu.tagSetViewer()->labelHeader->text(), w.list.itemText(1));
    QVERIFY(!w.menu.tagSetViewer()->textEditTagset->toPlainText().isEmpty());
    QVERIFY2(dialogs.requests().isEmpty(), qPrintable(dialogs.summary()));
  }

  void noModelNoViewer() {
    TestResources resources;
    DialogRecorder dialogs;
    TagSetMenu w;
    w.menu.showTagSet();
    QVERIFY(!w.menu.tagSetViewer());
    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.requests()[0].text,
             QString("The model could not be loaded.\n\nNo language model is installed. Install "
                     "one with File > Language Model Manager..."));
  }

  // Every label of the shipped English model is a fine-grained tag with an explanation.
  void shippedEnglishModelExplained() {
    TestResources resources;
    const QString problem = resources.addShippedEnglishPackage();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    DialogRecorder dialogs;
    TagSetMenu w;
    w.menu.showTagSet();
    QVERIFY2(w.menu.tagSetViewer(), qPrintable(dialogs.summary()));
    const QStringList lines = w.menu.tagSetViewer()->textEditTagset->toPlainText().split('\n');
    QStringList labels;
    for (const QString& line : lines) {
      const QStringList fields = line.split('\t');
      QCOMPARE(fields.size(), 2);
      QVERIFY2(!fields[1].isEmpty(), qPrintable("no explanation for " + line));
      labels << fields[0];
    }
    QCOMPARE(labels, taggerLabelsOf(resources.builds() + forEngine("/en_core_web_sm-1.0.0")));
    for (const char* tag : {"NN", "VBZ", "_SP", "-LRB-", "``", "PRP$", "HYPH", "ADD"})
      QVERIFY2(labels.contains(tag), tag);
  }
};

QTEST_MAIN(TestTagSetViewer)
#include "test_tag_set_viewer.moc"
