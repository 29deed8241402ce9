#include "SetupMain.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QOperatingSystemVersion>
#include <QRegularExpression>
#include <QStyleFactory>

#include "MainWindow.h"
#include "helpers/GetBaseNames.h"
#include "helpers/SingleInstance.h"
#include "models/ModelStore.h"

namespace startup {

bool needsLucidaGrandeSubstitution(const QString& macRelease) {
  static const QRegularExpression release(
      QStringLiteral("^([0-9]+)(?:\\.([0-9]+))?(?:\\.[0-9]+)*$"));
  const QRegularExpressionMatch match = release.match(macRelease);
  if (!match.hasMatch()) return false;
  const int major = match.captured(1).toInt();
  const int minor = match.captured(2).toInt();  // 0 when absent
  return major > 10 || (major == 10 && minor >= 9);
}

QString chooseFontFamily(const QStringList& families, const QStringList& preferred,
                         const QString& fallback) {
  for (const QString& family : preferred)
    if (families.contains(family)) return family;
  return fallback;
}

QString windowTitle() {
  return QStringLiteral("%1 (ver. %2)")
      .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion());
}

QString styleSheetFor(const QString& family, int pointSize) {
  return QStringLiteral(" * {font-family: '%1';font-size: %2pt;}").arg(family).arg(pointSize);
}

}  // namespace startup

namespace {

QFont chooseApplicationFont() {
  QFont font;
#if defined(Q_OS_WIN)
  font.setFamily(startup::chooseFontFamily(QFontDatabase().families(),
                                           {QStringLiteral("Segoe UI"), QStringLiteral("Calibri")},
                                           font.defaultFamily()));
  QApplication::setFont(font);
#elif defined(Q_OS_MACOS)
  const QOperatingSystemVersion os = QOperatingSystemVersion::current();
  if (startup::needsLucidaGrandeSubstitution(
          QStringLiteral("%1.%2").arg(os.majorVersion()).arg(os.minorVersion())))
    QFont::insertSubstitution(QStringLiteral(".Lucida Grande UI"), QStringLiteral("Lucida Grande"));
  font.setFamily(startup::chooseFontFamily(
      QFontDatabase().families(), {QStringLiteral("Lucida Grande")}, font.defaultFamily()));
  QApplication::setFont(font);
#endif
  return font;
}

}  // namespace

SetupResult::SetupResult() = default;
SetupResult::SetupResult(SetupResult&&) noexcept = default;
SetupResult::~SetupResult() = default;

SetupResult setupMain(int& argc, char** argv, const std::function<MainWindow*()>& makeWindow,
                      const StartupConstants& constants) {
  SetupResult result;
  result.app = std::make_unique<QApplication>(argc, argv);
  QCoreApplication::setOrganizationName(constants.organizationName);
  QCoreApplication::setOrganizationDomain(constants.organizationDomain);
  QCoreApplication::setApplicationName(constants.applicationName);
  QCoreApplication::setApplicationVersion(constants.version);
#if defined(Q_OS_LINUX)
  // Qt keeps the current style when it has none of this name.
  if (QStyle* style = QStyleFactory::create(QStringLiteral("Cleanlooks")))
    QApplication::setStyle(style);
#endif
  const QFont font = chooseApplicationFont();
  result.app->setStyleSheet(startup::styleSheetFor(font.family(), font.pointSize()));

  // A shipped model package that an upgrade replaces or withdraws takes its unpacked folder
  // with it.
  GetBaseNames::setShippedFileChanged(&ModelStore::forgetUnpackedOf);
  result.instance =
      std::make_unique<SingleInstance>(SingleInstance::serverName(GetBaseNames().resourceFolder()));
  if (!result.instance->claim()) return result;
  if (!result.instance->problem().isEmpty()) qWarning("%s", qPrintable(result.instance->problem()));
  result.window.reset(makeWindow());
  QObject::connect(result.instance.get(), &SingleInstance::activationRequested, result.window.get(),
                   &MainWindow::bringToFront);
  result.window->setCopyright(constants.releaseYear);
  result.window->setReleaseDate(
      QStringLiteral("%1, %2").arg(constants.releaseDate, constants.releaseYear));
  result.window->setInitialDescription(constants.description);
  result.window->setWindowTitle(constants.applicationName);
  result.window->show();
  return result;
}
