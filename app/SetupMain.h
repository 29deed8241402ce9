// Start-up: the application object with its identity, style and font, and the main window.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QApplication;
class MainWindow;
class SingleInstance;

struct StartupConstants {
  QString organizationName;
  QString organizationDomain;
  QString applicationName;
  QString version;
  QString releaseDate;
  QString releaseYear;
  QString description;
};

struct SetupResult {
  SetupResult();
  SetupResult(SetupResult&&) noexcept;
  ~SetupResult();
  std::unique_ptr<QApplication> app;
  std::unique_ptr<MainWindow> window;  // null when another instance runs
  std::unique_ptr<SingleInstance> instance;
};

// Creates the application (with the process arguments; `argc` must outlive it), sets its
// identity, style, font and style sheet. When a window of the same user and resource folder
// is already open, asks it to come to the front and builds none; otherwise builds the window
// with `makeWindow` and shows it.
SetupResult setupMain(int& argc, char** argv, const std::function<MainWindow*()>& makeWindow,
                      const StartupConstants& constants);

namespace startup {

// True for macOS releases from 10.9 on ("10.9", "10.15", "11.2"), which need ".Lucida Grande UI"
// substituted; false for earlier releases and for text that is no release number.
bool needsLucidaGrandeSubstitution(const QString& macRelease);

// The first of `preferred` that `families` lists, else `fallback`.
QString chooseFontFamily(const QStringList& families, const QStringList& preferred,
                         const QString& fallback);

// "<application name> (ver. <version>)", from the application object's identity.
QString windowTitle();

// The application-wide style sheet for a font family and point size.
QString styleSheetFor(const QString& family, int pointSize);

}  // namespace startup
