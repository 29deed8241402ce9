#include "models/get_installed_language_models.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "models/ModelKey.h"
#include "models/ModelStore.h"
#include "models/iso639_table.h"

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

QString get_language_name_from_code(const QString& code) {
  const QString name = iso639::englishName(code);
  if (name.isEmpty()) return QStringLiteral("Noname");
  static const QRegularExpression cut(QStringLiteral("[,;]"));
  return name.left(name.indexOf(cut) < 0 ? name.size() : name.indexOf(cut)).trimmed();
}

void add_model_to_model_entries(const QString& path, const QString& name,
                                InstalledModelMap& entries, bool system) {
  const std::optional<ModelKey> key = ModelKey::parse(name);
  if (!key || key->isMultiLanguage()) return;
  ModelEntry entry;
  entry.language_name = get_language_name_from_code(key->languageCode());
  entry.model_name = key->modelName();
  entry.model_key = key->text();
  entry.path = QFileInfo(path).canonicalFilePath();
  if (entry.path.isEmpty()) entry.path = QFileInfo(path).absoluteFilePath();
  entry.system = system;
  entries.insert(entry);
}

InstalledModelMap get_installed_language_models(const QString& whlFolder,
                                                const QString& buildFolder) {
  return ModelStore(whlFolder, buildFolder).installed();
}
