// The file job as the user runs it: Start in the main window, the job on its own thread, the
// window showing each processed file. Measures the time, the longest gap of the window's event
// loop (how long the window could not react: a 10 ms timer ticks in it), and the memory. Run
// each scenario in its own process so that its peak memory is its own.
//
// Usage: bench_app_files many [COUNT] | big | longline [MB]  [model folder]
//   many: COUNT short .txt files (default 20,000); big: one 50 MB .txt file of short lines;
//   longline: one .txt file of MB megabytes (default 40) on a single line.
//   model folder: default the tiny test model of the build.
// Run headless with QT_QPA_PLATFORM=offscreen.
#include <sys/resource.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdio>

#include "MainWindow.h"
#include "helpers/GetBaseNames.h"
#include "widgets/Dialogs.h"

namespace {

// Deterministic English-like text: `lines` lines of 8 to 20 words, ended by `end`.
QByteArray makeText(int lines, unsigned& seed, char end = '\n') {
  static const char* words[] = {
      "the",     "a",     "cat",    "dog",   "sat",      "ran",  "on",    "under", "mat",   "house",
      "quickly", "and",   "but",    "it",    "was",      "is",   "green", "old",   "city",  "river",
      "people",  "said",  "that",   "they",  "would",    "come", "back",  "today", "2024",  "U.S.",
      "don't",   "we'll", "report", "shows", "increase", "of",   "5.3%",  "in",    "March", "(see"};
  QByteArray text;
  for (int l = 0; l < lines; ++l) {
    seed = seed * 1103515245u + 12345u;
    const int count = 8 + static_cast<int>((seed >> 16) % 13);
    for (int w = 0; w < count; ++w) {
      seed = seed * 1103515245u + 12345u;
      if (w) text += ' ';
      text += words[(seed >> 16) % (sizeof words / sizeof *words)];
    }
    text += '.';
    text += end;
  }
  return text;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

long long currentRssKb() {
  QFile file(QStringLiteral("/proc/self/statm"));
  if (!file.open(QIODevice::ReadOnly)) return -1;
  const QList<QByteArray> fields = file.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLongLong() * 4 : -1;  // pages of 4 kB
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  const QString scenario = args.value(0, QStringLiteral("many"));
  bool hasNumber = false;
  const int number = args.value(1).toInt(&hasNumber);
  const QString model = args.value(
      hasNumber ? 2 : 1, QStringLiteral(PARLUNE_BUILD_DIR "/fixture_models/" PARLUNE_ENGLISH_KEY));
  if (scenario != QLatin1String("many") && scenario != QLatin1String("big") &&
      scenario != QLatin1String("longline")) {
    std::fprintf(stderr, "usage: bench_app_files many [COUNT] | big | longline [MB]  [model]\n");
    return 2;
  }
  QTemporaryDir dir;
  QStringList files;
  qint64 bytes = 0;
  unsigned seed = 7;
  if (scenario == QLatin1String("many")) {
    const int count = hasNumber ? number : 20000;
    for (int i = 0; i < count; ++i) {
      const QByteArray text = makeText(3, seed);
      files << dir.filePath(QStringLiteral("doc%1.txt").arg(i));
      if (!writeFile(files.last(), text)) return 1;
      bytes += text.size();
    }
  } else {
    const bool oneLine = scenario == QLatin1String("longline");
    const qint64 size = (oneLine ? (hasNumber ? number : 40) : 50) * 1024LL * 1024;
    QFile file(dir.filePath(QStringLiteral("big.txt")));
    if (!file.open(QIODevice::WriteOnly)) return 1;
    while (bytes < size) {
      const QByteArray chunk = makeText(1000, seed, oneLine ? ' ' : '\n');
      file.write(chunk);
      bytes += chunk.size();
    }
    files << file.fileName();
  }

  NlpPipeline nlp;
  try {
    nlp = parlune::Pipeline::load(model.toStdString());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cannot load the model %s: %s\n", qPrintable(model), e.what());
    return 1;
  }
  QTemporaryDir resources;
  GetBaseNames::setResourceFolderOverride(resources.path());
  QStringList problems;
  dialogs::setHandler([&](const dialogs::Request& r) { problems << r.text; });
  MainWindow window;
  window.radioButtonUserFiles->setChecked(true);
  window.toggleUserData();
  const long long rssBefore = currentRssKb();

  // The longest time the window's event loop went without running a 10 ms timer.
  QElapsedTimer tick;
  qint64 longestGapMs = 0;
  QTimer ticker;
  qint64 longestGapAtMs = 0;
  QElapsedTimer sinceStart;
  QObject::connect(&ticker, &QTimer::timeout, &app, [&] {
    const qint64 gap = tick.restart();
    if (gap > longestGapMs) {
      longestGapMs = gap;
      longestGapAtMs = sinceStart.elapsed();
    }
  });
  long long rssPeakSeen = 0;
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, &app,
                   [&] { rssPeakSeen = std::max(rssPeakSeen, currentRssKb()); });
  sampler.start(50);

  window.show();
  QElapsedTimer timer;
  timer.start();
  sinceStart.start();
  window.process_user_files(
      MultiTextProcessorParams{nlp,
                               {QStringLiteral("text"), QStringLiteral("tag")},
                               QStringLiteral("horizontal"),
                               false,
                               files});
  QObject::connect(window.jobThread(), &QThread::finished, &app, &QCoreApplication::quit,
                   Qt::QueuedConnection);
  ticker.start(10);
  tick.start();
  app.exec();
  const double seconds = timer.nsecsElapsed() / 1e9;

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  if (!problems.isEmpty()) {
    std::fprintf(stderr, "the job reported a problem: %s\n", qPrintable(problems.join('\n')));
    return 1;
  }
  std::printf("scenario            %s (%s)\n", qPrintable(scenario), qPrintable(model));
  std::printf("files               %s written of %d\n", qPrintable(window.labelOutputCount->text()),
              int(files.size()));
  std::printf("output box          %d lines\n", window.plainTextEditOutput->blockCount());
  std::printf("input               %.1f MB\n", bytes / 1048576.0);
  std::printf("time                %.2f s\n", seconds);
  std::printf("status bar          %s\n", qPrintable(window.statusbar->currentMessage()));
  std::printf("peak memory (RSS)   %.1f MB\n", usage.ru_maxrss / 1024.0);
  std::printf("RSS before the job  %.1f MB\n", rssBefore / 1024.0);
  std::printf("longest event-loop gap %lld ms (ending %.2f s after Start)\n",
              static_cast<long long>(longestGapMs), longestGapAtMs / 1000.0);
  return 0;
}
