#include "models/get_installed_language_models.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QVersionNumber>

#include "models/iso639_table.h"
#include "parlune/nlp.h"

namespace {

// Major and minor of a strict dotted version ("3", "3.4", "3.4.0"); no value otherwise.
std::optional<std::pair<int, int>> majorMinor(const QString& version) {
  static const QRegularExpression strict(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
  if (!strict.match(version).hasMatch()) return std::nullopt;
  const QVersionNumber number = QVersionNumber::fromString(version);
  if (number.isNull()) return std::nullopt;
  return std::make_pair(number.majorVersion(), number.minorVersion());
}

QStringList listing(const QString& folder, QDir::Filters filters,
                    const QStringList& nameFilters = {}) {
  QDir dir(folder);
  dir.setNameFilters(nameFilters);
  return dir.entryList(filters | QDir::NoDotAndDotDot, QDir::Unsorted);
}

}  // namespace

bool InstalledModelMap::insert(const ModelEntry& entry) {
  if (containsKey(entry.model_key)) return false;
  items_.emplace_back(entry, entry.model_key);
  return true;
}

bool InstalledModelMap::containsKey(const QString& key) const {
  for (const Item& item : items_)
    if (item.second == key) return true;
  return false;
}

bool fits_engine_version(const QString& name, const QString& engineVersion) {
  static const QRegularExpression firstRun(QStringLiteral("[0-9.]+"));
  const QRegularExpressionMatch match = firstRun.match(name);
  if (!match.hasMatch()) return false;
  const auto model = majorMinor(match.captured(0));
  const auto engine = majorMinor(engineVersion);
  return model && engine && *model == *engine;
}

std::optional<QString> model_key_of(const QString& name) {
  const QStringList parts = name.split(QLatin1Char('-'));
  if (parts.size() < 2 || parts[0].isEmpty()) return std::nullopt;
  return parts[0] + QLatin1Char('-') + parts[1];
}

QString get_language_name_from_code(const QString& code) {
  const QString name = iso639::englishName(code);
  if (name.isEmpty()) return QStringLiteral("Noname");
  static const QRegularExpression cut(QStringLiteral("[,;]"));
  return name.left(name.indexOf(cut) < 0 ? name.size() : name.indexOf(cut)).trimmed();
}

void add_model_to_model_entries(const QString& path, const QString& name,
                                InstalledModelMap& entries) {
  const std::optional<QString> key = model_key_of(name);
  if (!key) return;
  const QString code = key->left(2);
  if (code == QLatin1String("xx")) return;
  ModelEntry entry;
  entry.language_name = get_language_name_from_code(code);
  entry.model_name = key->section(QLatin1Char('-'), 0, 0);
  entry.model_key = *key;
  entry.path = QFileInfo(path).canonicalFilePath();
  if (entry.path.isEmpty()) entry.path = QFileInfo(path).absoluteFilePath();
  entries.insert(entry);
}

InstalledModelMap get_installed_language_models(const QString& whlFolder,
                                                const QString& buildFolder) {
  const QString engineVersion = QString::fromStdString(parlune::engine_version());
  InstalledModelMap entries;
  for (const QString& name : listing(whlFolder, QDir::Files, {QStringLiteral("*.whl")})) {
    if (!name.endsWith(QLatin1String(".whl")) || !fits_engine_version(name, engineVersion))
      continue;
    add_model_to_model_entries(QDir(whlFolder).filePath(name), name, entries);
  }
  for (const QString& name : listing(buildFolder, QDir::AllEntries | QDir::System)) {
    if (!fits_engine_version(name, engineVersion)) continue;
    add_model_to_model_entries(QDir(buildFolder).filePath(name), name, entries);
  }
  return entries;
}
