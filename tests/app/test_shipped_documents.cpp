// The help, licence and version-history PDFs that the build makes from docs/: present, not
// older than their sources, and holding the text of every heading.
#include <QRegularExpression>
#include <QtTest>

#include "documents/PDFtoText.h"

namespace {

// Each run of whitespace becomes one space and the ends are trimmed; for example, "A\n  B "
// becomes "A B". Line breaks in PDF-extracted text then do not stop a heading from matching.
QString squeezed(QString text) {
  return text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")).trimmed();
}

// The headings of a Markdown source, without their leading '#'s and inline markup.
QStringList headingsOf(const QString& markdownPath) {
  QFile file(markdownPath);
  // An unreadable source gives no headings, which then fails the minHeadings check.
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList headings;
  const QRegularExpression heading(QStringLiteral("^#+\\s+(.*)$"));
  bool inCode = false;
  for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
    // A line starting with three backticks toggles code mode, so '#' lines inside fenced code,
    // such as shell comments, are not taken as headings.
    if (line.startsWith(QLatin1String("```"))) inCode = !inCode;
    const QRegularExpressionMatch m = heading.match(line);
    // Emphasis and code marks are stripped, so "**Install** `x`" is searched as "Install x".
    if (!inCode && m.hasMatch()) headings << QString(m.captured(1)).remove('*').remove('`');
  }
  return headings;
}

}  // namespace

class TestShippedDocuments : public QObject {
  Q_OBJECT

 private slots:
  void builtFromSources_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("minHeadings");
    QTest::newRow("help") << "help" << 15;
    QTest::newRow("license") << "license" << 4;
    QTest::newRow("version_history") << "version_history" << 3;
  }
  void builtFromSources() {
    QFETCH(QString, name);
    QFETCH(int, minHeadings);
    const QString source = QStringLiteral(PARLUNE_SOURCE_DIR "/docs/") + name + ".md";
    const QString pdf = QStringLiteral(PARLUNE_SOURCE_DIR "/to_include/") + name + ".pdf";
    QVERIFY2(QFileInfo(pdf).isFile(), qPrintable(pdf + " was not built"));
    // The PDF must be at least as new as its Markdown source, so edited docs without a rebuild
    // fail here.
    QVERIFY2(QFileInfo(pdf).lastModified() >= QFileInfo(source).lastModified(),
             qPrintable(pdf + " is older than its source; build again"));
    const QString text = squeezed(convert_pdf_to_txt(pdf));
    const QStringList headings = headingsOf(source);
    // The minimum count stops a source that yields too few headings, such as an unreadable one,
    // from passing with nothing checked.
    QVERIFY(headings.size() >= minHeadings);
    for (const QString& heading : headings)
      QVERIFY2(text.contains(squeezed(heading)), qPrintable("missing heading: " + heading));
  }
};

QTEST_MAIN(TestShippedDocuments)
#include "test_shipped_documents.moc"
