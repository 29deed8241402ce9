/*
 * Only when the report variable is set, prints the main window's visibility, title and language
 * entries to standard output and then quits.
 */
#include "helpers/StartupReport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

namespace startup {

void reportStateAndQuitIfAsked(QWidget* window) {
  if (!qEnvironmentVariableIsSet(kReportVariable)) return;
  // A zero-time timer fires once the event loop has started, so the reported shown state is the
  // one the start left.
  QTimer::singleShot(0, window, [window] {
    QTextStream out(stdout);
    out << "window: " << (window->isVisible() ? "shown" : "hidden") << '\n';
    out << "title: " << window->windowTitle() << '\n';
    if (const auto* languages = window->findChild<QComboBox*>(QStringLiteral("comboBoxLanguage")))
      for (int i = 0; i < languages->count(); ++i)
        out << "language: " << languages->itemText(i) << '\n';
    out.flush();
    QCoreApplication::quit();
  });
}

}  // namespace startup
