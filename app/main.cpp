/*
 * Starts the application. It packs the appconfig constants, lets setupMain create the application
 * and the main window, sets the window title, hands the window to the startup report and runs the
 * event loop.
 */
#include <QApplication>

#include "MainWindow.h"
#include "SetupMain.h"
#include "helpers/AppConfig.h"
#include "helpers/StartupReport.h"

int main(int argc, char** argv) {
#ifdef Q_OS_MACOS
  // Asks Qt on macOS to back widgets with layers.
  qputenv("QT_MAC_WANTS_LAYER", "1");
#endif
  const StartupConstants constants{
      QLatin1String(appconfig::kOrganizationName), QLatin1String(appconfig::kOrganizationDomain),
      QLatin1String(appconfig::kApplicationName),  QLatin1String(appconfig::kVersion),
      QLatin1String(appconfig::kReleaseDate),      QLatin1String(appconfig::kReleaseYear),
      QLatin1String(appconfig::kDescription)};
  SetupResult setup = setupMain(
      argc, argv, [] { return new MainWindow; }, constants);
  if (!setup.window) return 0;  // the running window was brought to the front
  setup.window->setWindowTitle(startup::windowTitle());
  startup::reportStateAndQuitIfAsked(setup.window.get());
  // The event loop's return value becomes the process exit status once the window is gone.
  const int code = setup.app->exec();
  setup.window.reset();  // before the application object
  return code;
}
