// The file job over documents given on the command line, as the application runs it: each
// tagged copy goes to tagged/ beside its input, with the display option "word" (the tokens of
// each line separated by blanks). Prints each result name, each warning and the time. Used by
// bench/documents/compare.py to measure how much of a document's text the job recovers.
// With --text, writes instead the text the job would tag (before tokenization) to
// text/<name>.txt beside each input, so that the model's tokenizer does not enter the figures.
//
// Usage: bench_app_tag_documents [--text] MODEL_FOLDER FILE...
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "jobs/MultiTextProcessor.h"
#include "jobs/TextToTag.h"

namespace {

int writeTexts(const parlune::Pipeline& nlp, const QStringList& files) {
  for (const QString& file : files) {
    const DocumentContent document = textToTag(file, nlp);
    if (!document.error.isEmpty()) {
      std::printf("not read: %s\n%s\n", qPrintable(file), qPrintable(document.error));
      continue;
    }
    const QDir folder(QFileInfo(file).path());
    folder.mkpath(QStringLiteral("text"));
    QFile out(folder.filePath(QStringLiteral("text/") + QFileInfo(file).fileName() + ".txt"));
    if (!out.open(QIODevice::WriteOnly) || out.write(document.content.toUtf8()) < 0) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(out.fileName()));
      return 1;
    }
    std::printf("written: %s\n", qPrintable(out.fileName()));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const bool textOnly = argc > 1 && QByteArray(argv[1]) == "--text";
  const int first = textOnly ? 2 : 1;
  if (argc < first + 2) {
    std::fprintf(stderr, "usage: %s [--text] MODEL_FOLDER FILE...\n", argv[0]);
    return 2;
  }
  NlpPipeline nlp;
  try {
    nlp = parlune::Pipeline::load(argv[first]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cannot load the model: %s\n", e.what());
    return 1;
  }
  QStringList files;
  for (int i = first + 1; i < argc; ++i) files << QString::fromLocal8Bit(argv[i]);
  if (textOnly) return writeTexts(*nlp, files);
  MultiTextProcessor job(MultiTextProcessorParams{nlp, {"text"}, "horizontal", false, files});
  QObject::connect(&job, &JobWorker::signalResult, [](const QString& name) {
    std::printf("written: %s\n", qPrintable(name));
  });
  QObject::connect(&job, &JobWorker::signalWarning, [](const QString& message) {
    std::printf("warning: %s\n", qPrintable(message));
  });
  QObject::connect(&job, &JobWorker::signalWarningScroll,
                   [](const QString& message, const QString& report) {
                     std::printf("not read: %s\n%s\n", qPrintable(message), qPrintable(report));
                   });
  QObject::connect(&job, &JobWorker::signalTime, [](const QString& label, double seconds) {
    std::printf("%s: %.2f s\n", qPrintable(label), seconds);
  });
  job.start();
  return 0;
}
