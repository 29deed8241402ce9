// The name of one release of one model: "<model name>-<version>", e.g. en_core_web_sm-1.1.0.
// It names an unpacked model folder and begins the name of a model package file
// "<key>-py3-none-any.whl".
#pragma once

#include <QString>
#include <optional>

class ModelKey {
 public:
  // The first two "-"-separated parts of `text`; no value when it has no "-" or no name.
  static std::optional<ModelKey> parse(const QString& text);
  // The key of a package file name ("<key>-py3-none-any.whl", or any "<key>...whl"); no
  // value for a name that does not end in ".whl" or holds no key.
  static std::optional<ModelKey> fromPackageFileName(const QString& fileName);
  // `modelName` (which holds no "-") with `version`.
  ModelKey(const QString& modelName, const QString& version);

  QString text() const { return name_ + QLatin1Char('-') + version_; }
  QString modelName() const { return name_; }
  QString version() const { return version_; }
  // The first two characters of the model name: an ISO 639-1 code, or "xx".
  QString languageCode() const { return languageCodeOf(name_); }
  // Multi-language models ("xx") are never listed as installed.
  bool isMultiLanguage() const { return languageCode() == QLatin1String("xx"); }
  // "<key>-py3-none-any.whl".
  QString packageFileName() const;

  static QString languageCodeOf(const QString& modelName) { return modelName.left(2); }

  bool operator==(const ModelKey& other) const { return text() == other.text(); }
  bool operator!=(const ModelKey& other) const { return !(*this == other); }

 private:
  QString name_, version_;
};

// True when the first run of digits and dots in `name` is a version whose major and minor
// numbers equal those of `engineVersion`.
bool fits_engine_version(const QString& name, const QString& engineVersion);
