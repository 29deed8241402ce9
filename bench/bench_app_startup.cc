// Time from process start to the main window shown: starts itself as a child process that
// does what the application's main does and reports when the window first paints.
//
// Usage: bench_app_startup [runs [SYSTEM_MODEL_FOLDER]]
//   runs: default 10; run headless with QT_QPA_PLATFORM=offscreen. With a folder, the
//   application also lists the model packages there, as those installed for all users
//   (e.g. /usr/share/parlune-models or a release's packages gathered in one folder).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "MainWindow.h"
#include "SetupMain.h"
#include "helpers/AppConfig.h"
#include "helpers/GetBaseNames.h"
#include "widgets/Dialogs.h"

namespace {

// Prints "shown" and ends the event loop at the window's first paint.
class FirstPaint : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !done_) {
      done_ = true;
      std::puts("shown");
      std::fflush(stdout);
      QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool done_ = false;
};

int child(int argc, char** argv) {
  if (argc > 2) GetBaseNames::setSystemModelFolderOverride(QString::fromLocal8Bit(argv[2]));
  dialogs::setHandler([](const dialogs::Request&) {});  // nothing may wait for a click
  const StartupConstants constants{appconfig::kOrganizationName, appconfig::kOrganizationDomain,
                                   appconfig::kApplicationName,  appconfig::kVersion,
                                   appconfig::kReleaseDate,      appconfig::kReleaseYear,
                                   appconfig::kDescription};
  FirstPaint firstPaint;
  SetupResult setup = setupMain(
      argc, argv,
      [&firstPaint] {
        auto* window = new MainWindow;
        window->installEventFilter(&firstPaint);
        return window;
      },
      constants);
  if (!setup.window) {
    std::fprintf(stderr, "A Parlune window of this resource folder is already open.\n");
    return 1;
  }
  setup.window->setWindowTitle(startup::windowTitle());
  const int code = setup.app->exec();
  setup.window.reset();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--child") == 0) return child(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  QStringList childArguments{QStringLiteral("--child")};
  if (argc > 2) childArguments << QString::fromLocal8Bit(argv[2]);
  QCoreApplication app(argc, argv);
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(QCoreApplication::applicationFilePath(), childArguments);
    if (!process.waitForReadyRead(60000) || !process.readLine().startsWith("shown")) {
      std::fprintf(stderr, "run %d: the window was not shown\n%s\n", i,
                   process.readAllStandardError().constData());
      return 1;
    }
    ms.push_back(timer.nsecsElapsed() / 1e6);
    process.waitForFinished(60000);
  }
  std::sort(ms.begin(), ms.end());
  std::printf(
      "process start -> main window shown, %d runs: median %.1f ms, min %.1f ms, max %.1f ms\n",
      runs, ms[ms.size() / 2], ms.front(), ms.back());
  return 0;
}
