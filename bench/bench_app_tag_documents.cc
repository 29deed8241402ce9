// The file job over documents given on the command line, as the application runs it: each
// tagged copy goes to tagged/ beside its input, with the display option "word" (the tokens of
// each line separated by blanks). Prints each result name, each warning and the time. Used by
// bench/documents/compare.py to measure how much of a document's text the job recovers.
//
// Usage: bench_app_tag_documents MODEL_FOLDER FILE...
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "jobs/MultiTextProcessor.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s MODEL_FOLDER FILE...\n", argv[0]);
    return 2;
  }
  NlpPipeline nlp;
  try {
    nlp = parlune::Pipeline::load(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cannot load the model: %s\n", e.what());
    return 1;
  }
  QStringList files;
  for (int i = 2; i < argc; ++i) files << QString::fromLocal8Bit(argv[i]);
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
