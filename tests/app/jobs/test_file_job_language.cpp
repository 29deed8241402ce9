// The file job names the files that look like another language than the model's, once, in
// its report, and in each such file's line; it never asks.
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "jobs/MultiTextProcessor.h"

namespace {

std::shared_ptr<const parlune::LanguageIdentifier> shippedIdentifier() {
  static std::shared_ptr<const parlune::LanguageIdentifier> identifier =
      parlune::LanguageIdentifier::load(PARLUNE_SOURCE_DIR "/to_include/language_identifier.bin");
  return identifier;
}

QString write(const QTemporaryDir& dir, const QString& name, const QString& text) {
  const QString path = dir.filePath(name);
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(text.toUtf8());
  return path;
}

}  // namespace

class TestFileJobLanguage : public QObject {
  Q_OBJECT

 private slots:
  void namesFilesOfAnotherLanguage() {
    QTemporaryDir dir;
    const QStringList files = {
        write(dir, "english.txt", "The committee met on Tuesday and agreed to publish the report."),
        write(dir, "german.txt",
              "Der Ausschuss hat sich am Dienstag getroffen und beschlossen, den Bericht zu "
              "veröffentlichen."),
        write(dir, "numbers.txt", "12 345 678 90 11 12 13 14 15 16 17 18 19 20"),
    };
    MultiTextProcessorParams params{parlune::Pipeline::load(PARLUNE_TINY_MODEL),
                                    {"text"},
                                    "horizontal",
                                    false,
                                    files,
                                    shippedIdentifier(),
                                    "en"};
    MultiTextProcessor job(params);
    QSignalSpy results(&job, &JobWorker::signalResult);
    QSignalSpy reports(&job, &JobWorker::signalWarningScroll);
    job.start();
    QCOMPARE(results.size(), 3);
    QCOMPARE(results[0][0].toString(), QStringLiteral("english.txt"));
    QCOMPARE(results[1][0].toString(), QStringLiteral("german.txt (looks German)"));
    QCOMPARE(results[2][0].toString(), QStringLiteral("numbers.txt"));
    QCOMPARE(reports.size(), 1);
    QVERIFY(reports[0][0].toString().startsWith(
        QStringLiteral("One file tagged with the English model looks like another language.")));
    QCOMPARE(reports[0][1].toString(),
             QDir::toNativeSeparators(files[1]) + QStringLiteral(": looks German"));
  }

  void noIdentifierNoReport() {
    QTemporaryDir dir;
    const QStringList files = {write(dir, "german.txt",
                                     "Der Ausschuss hat sich am Dienstag getroffen und "
                                     "beschlossen, den Bericht zu veröffentlichen.")};
    MultiTextProcessor job(MultiTextProcessorParams{parlune::Pipeline::load(PARLUNE_TINY_MODEL),
                                                    {"text"}, "horizontal", false, files,
                                                    nullptr, "en"});
    QSignalSpy results(&job, &JobWorker::signalResult);
    QSignalSpy reports(&job, &JobWorker::signalWarningScroll);
    job.start();
    QCOMPARE(results.size(), 1);
    QCOMPARE(results[0][0].toString(), QStringLiteral("german.txt"));
    QCOMPARE(reports.size(), 0);
  }
};

QTEST_MAIN(TestFileJobLanguage)
#include "test_file_job_language.moc"
