/*
 * Reads the release's JSON data and builds download addresses. release_models picks the model
 * names offered for the engine's major and minor version from the compatibility table.
 * read_model_sizes maps package file names to byte sizes. base_address and download_address give
 * where a package is fetched. A file that cannot be read or parsed yields an empty result rather
 * than an error.
 */
#include "models/ModelRelease.h"

#include <QFile>
#include <QRegularExpression>
#include <QVersionNumber>
#include <cstdint>
#include <nlohmann/json.hpp>

namespace model_release {
namespace {

using Json = nlohmann::ordered_json;

// The parsed JSON file at `path`, or a null value when it cannot be read or parsed.
Json readJson(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return Json();
  const QByteArray bytes = file.readAll();
  // With exceptions turned off, a parse error yields a discarded value instead of throwing.
  Json value = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
  return value.is_discarded() ? Json() : value;
}

// A version of dot-separated whole numbers; a null version otherwise.
QVersionNumber strictVersion(const QString& text) {
  static const QRegularExpression strict(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
  // Rejects text such as "1.2a", "v1" or an empty string, which QVersionNumber::fromString would
  // partly accept.
  return strict.match(text).hasMatch() ? QVersionNumber::fromString(text) : QVersionNumber();
}

}  // namespace

QString offered_version(const QString& engineVersion) {
  static const QRegularExpression three(QStringLiteral("^([0-9]+)\\.([0-9]+)\\.[0-9]+$"));
  const QRegularExpressionMatch match = three.match(engineVersion);
  if (!match.hasMatch()) return QString();
  // toInt drops leading zeros, so "03.07.1" gives "3.7.0".
  return QStringLiteral("%1.%2.0").arg(match.captured(1).toInt()).arg(match.captured(2).toInt());
}

QStringList release_models(const QString& path, const QString& engineVersion) {
  const QVersionNumber engine = strictVersion(engineVersion);
  const Json table = readJson(path);
  if (engine.isNull() || !table.is_object() || !table.contains("spacy") ||
      !table["spacy"].is_object())
    return {};
  for (const auto& member : table["spacy"].items()) {
    const QString name = QString::fromStdString(member.key());
    const QVersionNumber version = strictVersion(name);
    if (version.isNull() || version.majorVersion() != engine.majorVersion() ||
        version.minorVersion() != engine.minorVersion())
      continue;
    // The first match decides; its value is read under the canonical form of its name.
    const std::string canonical = version.toString().toStdString();
    if (!table["spacy"].contains(canonical)) return {};
    const Json& offered = table["spacy"][canonical];
    QStringList names;
    if (offered.is_object()) {
      for (const auto& model : offered.items()) names << QString::fromStdString(model.key());
    } else if (offered.is_array()) {
      for (const Json& model : offered)
        if (model.is_string()) names << QString::fromStdString(model.get<std::string>());
    }
    return names;
  }
  return {};
}

QMap<QString, qint64> read_model_sizes(const QString& path) {
  QMap<QString, qint64> sizes;
  const Json table = readJson(path);
  if (!table.is_object()) return sizes;
  for (const auto& member : table.items())
    if (member.value().is_number_unsigned())
      sizes.insert(QString::fromStdString(member.key()),
                   static_cast<qint64>(member.value().get<std::uint64_t>()));
  return sizes;
}

QString base_address() {
  // The variable takes effect once it is set, even when its value is empty.
  QString address = qEnvironmentVariableIsSet("PARLUNE_MODEL_BASE_URL")
                        ? qEnvironmentVariable("PARLUNE_MODEL_BASE_URL")
                        : QStringLiteral(PARLUNE_MODEL_BASE_URL);
  if (!address.endsWith(QLatin1Char('/'))) address += QLatin1Char('/');
  return address;
}

QUrl download_address(const ModelKey& key) {
  // Key en_core_web_sm-1.1.0 gives
  // "<base>en_core_web_sm-1.1.0/en_core_web_sm-1.1.0-py3-none-any.whl".
  return QUrl(base_address() + key.text() + QLatin1Char('/') + key.packageFileName());
}

}  // namespace model_release
