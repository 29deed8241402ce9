/*
 * Splits a key text of the form name-version into its two parts and builds the package file name
 * "<name>-<version>-py3-none-any.whl" from them. fits_engine_version compares the major and minor
 * numbers of the first run of digits and dots in a name with those of the engine version.
 */
#include "models/ModelKey.h"

#include <QRegularExpression>
#include <QStringList>
#include <QVersionNumber>
#include <utility>

namespace {

const QLatin1String kPackageSuffix(".whl");

// Major and minor of a strict dotted version ("3", "3.4", "3.4.0"); no value otherwise.
std::optional<std::pair<int, int>> majorMinor(const QString& version) {
  static const QRegularExpression strict(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
  if (!strict.match(version).hasMatch()) return std::nullopt;
  const QVersionNumber number = QVersionNumber::fromString(version);
  if (number.isNull()) return std::nullopt;
  return std::make_pair(number.majorVersion(), number.minorVersion());
}

}  // namespace

ModelKey::ModelKey(const QString& modelName, const QString& version)
    : name_(modelName), version_(version) {}

// Only the first two dash-separated parts are kept: "abc-1.2-py3" gives the name "abc" and the
// version "1.2". A text with no dash, or with an empty first part, gives no value, while "abc-"
// gives an empty version.
std::optional<ModelKey> ModelKey::parse(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('-'));
  if (parts.size() < 2 || parts[0].isEmpty()) return std::nullopt;
  return ModelKey(parts[0], parts[1]);
}

std::optional<ModelKey> ModelKey::fromPackageFileName(const QString& fileName) {
  if (!fileName.endsWith(kPackageSuffix)) return std::nullopt;
  return parse(fileName.chopped(kPackageSuffix.size()));
}

QString ModelKey::packageFileName() const {
  return text() + QStringLiteral("-py3-none-any") + kPackageSuffix;
}

// Example: "abc-3.7.1" with engine "3.7" compares (3,7) with (3,7) and fits; engine "3.8" does
// not. A bare "3" counts as 3.0. A run that is not a strict dotted version, or an engine version
// that is not one, never fits.
bool fits_engine_version(const QString& name, const QString& engineVersion) {
  static const QRegularExpression firstRun(QStringLiteral("[0-9.]+"));
  const QRegularExpressionMatch match = firstRun.match(name);
  if (!match.hasMatch()) return false;
  const auto model = majorMinor(match.captured(0));
  const auto engine = majorMinor(engineVersion);
  return model && engine && *model == *engine;
}
