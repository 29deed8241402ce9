/*
 * Builds the platform's open command for a document and hands it to the installed launcher, or
 * runs it in the background when none is installed. The launcher lives in one function-local
 * static that setLauncher swaps and open reads.
 */
#include "helpers/DocumentOpener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace document_opener {
namespace {

Launcher& currentLauncher() {
  static Launcher launcher;
  return launcher;
}

void launch(const Command& command) {
  if (command.program.isEmpty()) {
    // value(0) gives an empty string instead of failing when there are no arguments.
    QDesktopServices::openUrl(QUrl::fromLocalFile(command.arguments.value(0)));
    return;
  }
  QProcess::startDetached(command.program, command.arguments);
}

}  // namespace

Command commandFor(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
#if defined(Q_OS_WIN)
  return Command{QString(), {absolute}};
#elif defined(Q_OS_MACOS)
  return Command{QStringLiteral("open"), {absolute}};
#else
  return Command{QStringLiteral("xdg-open"), {absolute}};
#endif
}

Launcher setLauncher(Launcher launcher) {
  // The old launcher is moved out before the new one is moved in, so the caller gets it back
  // intact.
  Launcher previous = std::move(currentLauncher());
  currentLauncher() = std::move(launcher);
  return previous;
}

void open(const QString& path) {
  const Command command = commandFor(path);
  // An empty std::function tests false, so after an empty launcher is set, open falls back to
  // launch.
  if (currentLauncher())
    currentLauncher()(command);
  else
    launch(command);
}

}  // namespace document_opener
