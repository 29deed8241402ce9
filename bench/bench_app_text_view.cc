// Colours and statistics of a large tagged text: the time from View > Text Statistics to the
// window shown, from switching colours on to every word coloured, and the longest time the
// window's event loop waited meanwhile (what a user feels as a stall).
//
// Usage: bench_app_text_view [model package or folder] [text file] [words]
//   model: default the shipped English model, else the tiny test model;
//   text file: repeated until the tagged text has `words` words (default docs/*.md, 100000);
// Run headless with QT_QPA_PLATFORM=offscreen. The text is tagged once per layout, untimed:
// rows as typed, one line (line endings replaced by blanks), one token per line.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "MainWindow.h"
#include "app_bench_text.h"
#include "analysis/TextStatistics.h"
#include "helpers/GetBaseNames.h"
#include "jobs/SingleTextProcessor.h"
#include "widgets/Dialogs.h"
#include "window/OutputColours.h"
#include "window/StatisticsMenu.h"
#include "window/StatisticsWindow.h"

namespace {

// Seconds of processor time this process has used (the machine may be shared).
double cpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

// Runs the event loop until `done`; the longest single turn of the loop, in seconds.
template <typename Done>
double runUntil(Done done) {
  double longest = 0;
  QElapsedTimer turn;
  while (!done()) {
    turn.start();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    longest = std::max(longest, turn.nsecsElapsed() / 1e9);
  }
  return longest;
}

enum class Layout { Rows, OneLine, Vertical };

void measure(MainWindow& window, const NlpPipeline& nlp, const QString& text, Layout layout) {
  const bool oneLine = layout == Layout::OneLine;
  SingleTextProcessor job({nlp, {QStringLiteral("text"), QStringLiteral("tag")},
                           layout == Layout::Vertical ? QStringLiteral("vertical")
                                                      : QStringLiteral("horizontal"),
                           oneLine, text});
  const QString output = job.get_results();
  const TaggedTextPtr words = job.analysis();
  OutputColours& colours = window.colours();
  colours.setOn(false);
  window.clearOutput();
  QCoreApplication::processEvents();
  QElapsedTimer clock;
  clock.start();
  colours.showText(output, words);
  const double plainSeconds = clock.nsecsElapsed() / 1e9;
  runUntil([&] { return !colours.busy(); });
  QCoreApplication::processEvents();

  // Statistics: from the menu entry to the window shown and painted.
  clock.start();
  double cpu = cpuSeconds();
  window.actionTextStatistics->trigger();
  StatisticsWindow* statistics = window.statistics().lastWindow();
  QCoreApplication::processEvents();
  const double statisticsSeconds = clock.nsecsElapsed() / 1e9;
  const double statisticsCpu = cpuSeconds() - cpu;
  const qint64 counted = statistics ? statistics->statistics().words : -1;
  if (statistics) statistics->close();
  QCoreApplication::processEvents();

  // Colours on: from the check box to every block coloured.
  clock.start();
  cpu = cpuSeconds();
  window.checkBoxPosColours->click();  // the words in view are coloured before it returns
  const double visibleSeconds = clock.nsecsElapsed() / 1e9;
  const double longestOn = std::max(visibleSeconds, runUntil([&] { return !colours.busy(); }));
  const double onSeconds = clock.nsecsElapsed() / 1e9;
  const double onCpu = cpuSeconds() - cpu;

  // A new result while colours are on: the text shown, then coloured.
  window.clearOutput();
  QCoreApplication::processEvents();
  clock.start();
  colours.showText(output, words);  // the words in view coloured too
  const double showSeconds = clock.nsecsElapsed() / 1e9;
  const double longestNew = runUntil([&] { return !colours.busy(); });
  const double newSeconds = clock.nsecsElapsed() / 1e9;

  std::printf("%s: %lld tokens, %lld words, %d lines, %d characters\n",
              oneLine ? "one line" : layout == Layout::Rows ? "rows" : "one token per line", static_cast<long long>(words->words().size()),
              static_cast<long long>(counted), output.count('\n') + 1, output.size());
  std::printf("  text shown without colours: %.3f s\n", plainSeconds);
  std::printf("  statistics window shown: %.3f s (processor time %.3f s)\n", statisticsSeconds,
              statisticsCpu);
  std::printf("  colours on: words in view coloured after %.3f s, all after %.3f s, longest wait "
              "of the window %.3f s (processor time %.3f s)\n",
              visibleSeconds, onSeconds, longestOn, onCpu);
  std::printf("  new result with colours on: text shown in %.3f s, coloured after %.3f s, "
              "longest wait %.3f s\n",
              showSeconds, newSeconds, std::max(showSeconds, longestNew));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString model = argc > 1 ? QString::fromLocal8Bit(argv[1]) : defaultEnglishPackage();
  const QString source = argc > 2 ? readText(QString::fromLocal8Bit(argv[2])) : docsText();
  const int wanted = argc > 3 ? std::atoi(argv[3]) : 100000;
  if (!QFileInfo::exists(model) || source.trimmed().isEmpty()) {
    std::fprintf(stderr, "missing model %s or text\n", qPrintable(model));
    return 1;
  }
  QTemporaryDir resources;
  QDir(resources.path()).mkpath(QStringLiteral("language_models"));
  QDir(resources.path()).mkpath(QStringLiteral("language_model_builds"));
  if (QFileInfo(model).isDir()) {
    // An unpacked model folder, named by its model key.
    const QString target = resources.filePath(QStringLiteral("language_model_builds/") +
                                              QFileInfo(model).fileName());
    QDir().mkpath(target);
    for (const QFileInfo& file : QDir(model).entryInfoList(QDir::Files))
      QFile::copy(file.filePath(), target + '/' + file.fileName());
  } else {
    QFile::copy(model, resources.filePath(QStringLiteral("language_models/") +
                                          QFileInfo(model).fileName()));
  }
  GetBaseNames::setResourceFolderOverride(resources.path());
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, resources.path());
  QStringList warnings;
  dialogs::setHandler([&warnings](const dialogs::Request& r) {
    if (r.kind != dialogs::Kind::Information) warnings << r.text;
  });

  MainWindow window;
  window.show();
  const QString key = window.comboBoxLanguage->currentData().toString();
  const NlpPipeline nlp = window.load_model(key);
  if (!nlp) {
    std::fprintf(stderr, "the model could not be loaded: %s\n", qPrintable(warnings.join('\n')));
    return 1;
  }
  // The source repeated until it has about `wanted` words (blank-separated pieces count).
  const int sourceWords = source.split(QRegularExpression(QStringLiteral("\\s+")),
                                       Qt::SkipEmptyParts).size();
  QString text;
  for (int words = 0; words < wanted; words += sourceWords) text += source;
  std::printf("model: %s\n", qPrintable(key));
  measure(window, nlp, text, Layout::Rows);
  measure(window, nlp, text, Layout::OneLine);
  measure(window, nlp, text, Layout::Vertical);
  return 0;
}
