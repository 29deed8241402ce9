// Throughput and memory of the file job: a folder of 1,000 short .txt files, or one 50 MB
// .txt file. The job runs on its own thread while this thread runs an event loop, as the main
// window does; the longest gap between ticks of a 10 ms timer shows whether a window would
// freeze. Run each scenario in its own process so that its peak memory is its own.
//
// Usage: bench_app_files many|big [model folder]
//   model folder: default the tiny test model of the build.
#include <sys/resource.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "jobs/MultiTextProcessor.h"

namespace {

std::atomic<long long> tokensSeen{0};

// The file job, counting the tokens the engine returns.
class CountingJob : public MultiTextProcessor {
 public:
  using MultiTextProcessor::MultiTextProcessor;

 protected:
  std::vector<parlune::Token> tokenize(std::string_view text) const override {
    std::vector<parlune::Token> tokens = MultiTextProcessor::tokenize(text);
    tokensSeen += static_cast<long long>(tokens.size());
    return tokens;
  }
};

// Deterministic English-like text: `lines` lines of 8 to 20 words.
QByteArray makeText(int lines, unsigned& seed) {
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
    text += ".\n";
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
  QCoreApplication app(argc, argv);
  const QString scenario = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("many");
  const QString model =
      argc > 2 ? QString::fromLocal8Bit(argv[2])
               : QStringLiteral(PARLUNE_BUILD_DIR "/fixture_models/en_core_web_sm-1.0.0");
  if (scenario != QLatin1String("many") && scenario != QLatin1String("big")) {
    std::fprintf(stderr, "usage: bench_app_files many|big [model folder]\n");
    return 2;
  }
  QTemporaryDir dir;
  QStringList files;
  qint64 bytes = 0;
  unsigned seed = 7;
  if (scenario == QLatin1String("many")) {
    for (int i = 0; i < 1000; ++i) {
      const QByteArray text = makeText(3, seed);
      files << dir.filePath(QStringLiteral("doc%1.txt").arg(i));
      if (!writeFile(files.last(), text)) return 1;
      bytes += text.size();
    }
  } else {
    QFile file(dir.filePath(QStringLiteral("big.txt")));
    if (!file.open(QIODevice::WriteOnly)) return 1;
    while (bytes < 50LL * 1024 * 1024) {
      const QByteArray chunk = makeText(1000, seed);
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
  const long long rssBefore = currentRssKb();

  auto* job =
      new CountingJob(MultiTextProcessorParams{nlp,
                                               {QStringLiteral("text"), QStringLiteral("tag")},
                                               QStringLiteral("horizontal"),
                                               false,
                                               files});
  QThread thread;
  job->moveToThread(&thread);
  int written = 0;
  long long rssAt100 = -1, rssAtEnd = -1;
  QString problem;
  QObject::connect(job, &JobWorker::signalResult, &app, [&] {
    if (++written == 100) rssAt100 = currentRssKb();
  });
  QObject::connect(job, &JobWorker::signalWarning, &app, [&](const QString& m) { problem = m; });
  QObject::connect(job, &JobWorker::signalWarningScroll, &app,
                   [&](const QString& m, const QString& r) { problem = m + "\n" + r; });
  QObject::connect(job, &JobWorker::signalFinished, &thread, &QThread::quit);
  QObject::connect(&thread, &QThread::started, job, &JobWorker::start);
  QObject::connect(&thread, &QThread::finished, &app, [&] {
    rssAtEnd = currentRssKb();
    app.quit();
  });

  // The longest time this thread's event loop went without running a 10 ms timer.
  QElapsedTimer tick;
  qint64 longestGapMs = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, &app,
                   [&] { longestGapMs = std::max(longestGapMs, tick.restart()); });
  ticker.start(10);
  tick.start();

  QElapsedTimer timer;
  timer.start();
  thread.start();
  app.exec();
  const double seconds = timer.nsecsElapsed() / 1e9;
  thread.wait();
  delete job;

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  if (!problem.isEmpty()) {
    std::fprintf(stderr, "the job reported a problem: %s\n", qPrintable(problem));
    return 1;
  }
  std::printf("scenario            %s (%s)\n", qPrintable(scenario), qPrintable(model));
  std::printf("files               %d written of %d\n", written, int(files.size()));
  std::printf("input               %.1f MB\n", bytes / 1048576.0);
  std::printf("tokens              %lld\n", tokensSeen.load());
  std::printf("time                %.2f s\n", seconds);
  const double cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                     usage.ru_stime.tv_usec / 1e6;
  std::printf("CPU time (process) %.2f s\n", cpu);
  std::printf("files per second    %.1f\n", written / seconds);
  std::printf("tokens per second   %.0f\n", tokensSeen.load() / seconds);
  std::printf("peak memory (RSS)   %.1f MB\n", usage.ru_maxrss / 1024.0);
  std::printf("RSS after loading   %.1f MB\n", rssBefore / 1024.0);
  if (rssAt100 >= 0) std::printf("RSS after 100 files %.1f MB\n", rssAt100 / 1024.0);
  std::printf("RSS at the end      %.1f MB\n", rssAtEnd / 1024.0);
  std::printf("longest event-loop gap %lld ms\n", static_cast<long long>(longestGapMs));
  return 0;
}
