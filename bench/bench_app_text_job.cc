// Start-to-result time of a text job on about 1 MB of English text, with the model already
// unpacked, and the process's memory after the job.
//
// Usage: bench_app_text_job [model package] [text file]
//   model package: default the shipped English model, else the tiny test model;
//   text file: default docs/*.md repeated to 1 MB.
// Run headless with QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStatusBar>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

#include "MainWindow.h"
#include "app_bench_text.h"
#include "helpers/GetBaseNames.h"
#include "widgets/Dialogs.h"

namespace {

QString defaultText() {
  const QString source = docsText();
  QString text;
  while (text.toUtf8().size() < (1 << 20)) text += source;
  return text;
}

// A line of /proc/self/status, e.g. "VmRSS:   123456 kB".
QByteArray status(const char* key) {
  QFile file(QStringLiteral("/proc/self/status"));
  if (!file.open(QIODevice::ReadOnly)) return "n/a";
  for (const QByteArray& line : file.readAll().split('\n'))
    if (line.startsWith(key)) return line.mid(int(std::strlen(key)) + 1).trimmed();
  return "n/a";
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString package = argc > 1 ? QString::fromLocal8Bit(argv[1]) : defaultEnglishPackage();
  const QString text = argc > 2 ? readText(QString::fromLocal8Bit(argv[2])) : defaultText();
  if (!QFileInfo::exists(package) || text.isEmpty()) {
    std::fprintf(stderr, "missing model package %s or text\n", qPrintable(package));
    return 1;
  }
  QTemporaryDir resources;
  QDir(resources.path()).mkdir(QStringLiteral("language_models"));
  QFile::copy(package, resources.filePath(QStringLiteral("language_models/") +
                                          QFileInfo(package).fileName()));
  GetBaseNames::setResourceFolderOverride(resources.path());
  QStringList warnings;
  dialogs::setHandler([&warnings](const dialogs::Request& r) {
    if (r.kind != dialogs::Kind::Information) warnings << r.text;
  });

  MainWindow window;
  const QString key = window.comboBoxLanguage->currentData().toString();
  if (!window.load_model(key)) {  // unpacks the package: the job below starts with it unpacked
    std::fprintf(stderr, "the model could not be loaded: %s\n", qPrintable(warnings.join('\n')));
    return 1;
  }
  window.plainTextEditUserText->setPlainText(text);

  QElapsedTimer timer;
  timer.start();
  window.pushButtonStart->click();
  while (!window.pushButtonStart->isEnabled())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const double seconds = timer.nsecsElapsed() / 1e9;
  if (!warnings.isEmpty()) {
    std::fprintf(stderr, "warning: %s\n", qPrintable(warnings.join('\n')));
    return 1;
  }
  std::printf("model: %s\n", qPrintable(key));
  std::printf("text: %d bytes UTF-8, %d lines; result: %d characters\n", text.toUtf8().size(),
              text.count('\n') + 1, window.plainTextEditOutput->toPlainText().size());
  std::printf("Start to result shown: %.3f s (job: %s)\n", seconds,
              qPrintable(window.statusbar->currentMessage()));
  std::printf("memory after the job: VmRSS %s, peak VmHWM %s\n", status("VmRSS:").constData(),
              status("VmHWM:").constData());
  return 0;
}
