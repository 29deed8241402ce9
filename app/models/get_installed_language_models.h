// The catalogue of installed language models: package files in the package folder and
// unpacked model folders in the build folder whose version fits the running engine.
#pragma once

#include <QString>
#include <tuple>
#include <utility>
#include <vector>

// One installed model. Entries compare field by field in declaration order.
struct ModelEntry {
  QString language_name;  // English name of the language, e.g. "English"
  QString model_name;     // e.g. "en_core_web_sm"
  QString model_key;      // e.g. "en_core_web_sm-1.1.0"
  QString path;           // canonical absolute path of the package file or model folder
  // A package of the system model folder, installed for all users: read in place, never
  // deleted by the application.
  bool system = false;

  bool operator<(const ModelEntry& other) const {
    return std::tie(language_name, model_name, model_key, path, system) <
           std::tie(other.language_name, other.model_name, other.model_key, other.path,
                    other.system);
  }
  bool operator==(const ModelEntry& other) const {
    return std::tie(language_name, model_name, model_key, path, system) ==
           std::tie(other.language_name, other.model_name, other.model_key, other.path,
                    other.system);
  }
};

// Map from model entry to model key in insertion order; each key occurs at most once.
class InstalledModelMap {
 public:
  using Item = std::pair<ModelEntry, QString>;

  // Adds the entry unless its key is already present; true when it was added.
  bool insert(const ModelEntry& entry);
  bool containsKey(const QString& key) const;

  std::vector<Item>::const_iterator begin() const { return items_.begin(); }
  std::vector<Item>::const_iterator end() const { return items_.end(); }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }

 private:
  std::vector<Item> items_;
};

// The installed models of the package folder `whlFolder` and the build folder `buildFolder`
// (ModelStore::installed): package files ("*.whl") in listing order, then the entries of the
// build folder in listing order, skipping names whose version does not fit the engine and
// multi-language models.
InstalledModelMap get_installed_language_models(const QString& whlFolder,
                                                const QString& buildFolder);

// Adds the model named `name` (a package file or model folder at `path`) to `entries`;
// `system` marks a package of the system model folder.
void add_model_to_model_entries(const QString& path, const QString& name,
                                InstalledModelMap& entries, bool system = false);

// English name of an ISO 639-1 language, cut before its first "," or ";"; "Noname" when unknown.
QString get_language_name_from_code(const QString& code);
