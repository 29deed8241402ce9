/*
 * Sets up a throw-away resource folder for application tests, and the fixtures that go in it. The
 * constructor makes the model folders, copies the language identifier and redirects GetBaseNames
 * and QSettings there, so it must run before any window is made. forEngine moves 1.0-series
 * version strings into the running engine's series, and the default file names and release tables
 * pass through it. The zip helpers wrap libzip for building and reading test archives.
 */
#include "TestResources.h"

#include <sys/stat.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include "helpers/GetBaseNames.h"
#include "models/ModelRelease.h"
#include "parlune/nlp.h"

namespace {

// "1.1" for engine 1.1.0.
QString engineSeries() {
  const QString version = QString::fromStdString(parlune::engine_version());
  // Sections 0 to 1 keep the first two dot-separated fields: "1.1.0" gives "1.1".
  return version.section(QLatin1Char('.'), 0, 1);
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

QString forEngine(const QString& text) {
  static const QRegularExpression series(QStringLiteral("(?<![0-9.])1\\.0\\.(?=[0-9])"));
  QString out = text;
  return out.replace(series, engineSeries() + QLatin1Char('.'));
}

TestResources::TestResources() {
  store().createFolders();
  // The language identifier ships with the application, beside the model folders.
  QFile::copy(QStringLiteral(PARLUNE_SOURCE_DIR "/to_include/language_identifier.bin"),
              root() + QStringLiteral("/language_identifier.bin"));
  GetBaseNames::setResourceFolderOverride(root());
  // Settings the window remembers go to this folder too, never to the user's.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root() + "/settings");
  // Both formats are redirected, so QSettings objects of either kind read and write under
  // root()/settings.
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root() + "/settings");
}

// dir_ is destroyed after this body runs, so the override is dropped before the folder goes away.
TestResources::~TestResources() { GetBaseNames::setResourceFolderOverride(QString()); }

QString TestResources::addTinyPackage(const QString& fileName) {
  const QString target =
      packages() + QLatin1Char('/') +
      (fileName.isEmpty() ? forEngine(QStringLiteral("en_core_web_sm-1.0.0-py3-none-any.whl"))
                          : fileName);
  // The path is returned even when the copy fails, for instance because a file of that name is
  // already there, since QFile::copy does not overwrite.
  QFile::copy(QStringLiteral(PARLUNE_TINY_PACKAGE), target);
  return target;
}

QString TestResources::addTinyModelFolder(const QString& folderName) {
  const QString target =
      builds() + QLatin1Char('/') +
      (folderName.isEmpty() ? forEngine(QStringLiteral("en_core_web_sm-1.0.0")) : folderName);
  copyFolder(QStringLiteral(PARLUNE_TINY_MODEL), target);
  return target;
}

QString TestResources::addShippedEnglishPackage() {
  const QString version =
      model_release::offered_version(QString::fromStdString(parlune::engine_version()));
  const QString name = ModelKey(QStringLiteral("en_core_web_sm"), version).packageFileName();
  const QString shipped = QDir(QStringLiteral(PARLUNE_SOURCE_DIR "/to_include"))
                              .filePath(ModelStore::packageFolderName() + QLatin1Char('/') + name);
  // An empty return means success; any text says what went wrong.
  if (!QFileInfo::exists(shipped)) return shipped + QStringLiteral(" is missing");
  if (!QFile::copy(shipped, packages() + QLatin1Char('/') + name))
    return QStringLiteral("could not copy ") + shipped;
  return QString();
}

void TestResources::addReleaseTables() {
  const QString fixtures = QStringLiteral(PARLUNE_FIXTURES_DIR "/model_release/");
  // The engine's series holds what the fixture lists for 1.0, in the fixture's order; the
  // other members stay out.
  const QString all = QString::fromUtf8(readAll(fixtures + "compatibility.json"));
  const int begin = all.indexOf(QStringLiteral("\"1.0\": {"));
  const int end = all.indexOf(QLatin1Char('}'), begin);
  // The key with its colon and blank is 7 characters, so begin + 7 is the opening brace and the
  // slice ends at the first closing brace after it; the 1.0 member must therefore hold no nested
  // object.
  const QString member = all.mid(begin + 7, end + 1 - (begin + 7));
  QFile compat(root() + "/compatibility.json");
  // With engine 1.1, a member {"en_core_web_sm": ["1.0.0"]} is written as {"spacy": {"1.1":
  // {"en_core_web_sm": ["1.1.0"]}}}; nothing is written when the key or its brace is not found.
  if (begin >= 0 && end > begin && compat.open(QIODevice::WriteOnly))
    compat.write(
        ("{\"spacy\": {\"" + engineSeries() + "\": " + forEngine(member) + "}}\n").toUtf8());
  QFile sizes(root() + "/model_sizes.json");
  if (sizes.open(QIODevice::WriteOnly))
    sizes.write(forEngine(QString::fromUtf8(readAll(fixtures + "model_sizes.json"))).toUtf8());
}

bool copyFolder(const QString& from, const QString& to) { return resources::copyTree(from, to); }

QStringList folderListing(const QString& folder) {
  // Hidden entries are listed too, sorted by name.
  return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

bool writeZip(const QString& path, const std::vector<ZipMember>& members) {
  int error = 0;
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) return false;
  // libzip reads the buffers when the archive is closed, so they must live until then.
  std::vector<QByteArray> buffers;
  // Reserving up front keeps push_back from moving the stored arrays while libzip holds pointers
  // into earlier ones.
  buffers.reserve(members.size());
  for (const ZipMember& member : members) {
    buffers.push_back(member.data);
    const QByteArray name = member.name.toUtf8();
    zip_int64_t index;
    // A name ending in "/" becomes a directory entry with no data.
    if (member.name.endsWith(QLatin1Char('/'))) {
      index = zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8);
    } else {
      zip_source_t* source = zip_source_buffer(archive, buffers.back().constData(),
                                               static_cast<zip_uint64_t>(buffers.back().size()), 0);
      index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
      // libzip takes ownership of the source only when the add succeeds, so a failed add must free
      // it here.
      if (index < 0) zip_source_free(source);
    }
    if (index < 0) {
      // Discarding closes the archive without writing it.
      zip_discard(archive);
      return false;
    }
    if (member.symlink)
      zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
  }
  // Member data is read and written only here, which is why the buffers must outlive the loop.
  return zip_close(archive) == 0;
}

std::vector<ZipMember> readZip(const QString& path) {
  std::vector<ZipMember> members;
  int error = 0;
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
  if (!archive) return members;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_stat_index(archive, i, 0, &stat);
    ZipMember member{QString::fromUtf8(stat.name), QByteArray(), false};
    // A member that cannot be opened keeps empty data and is still returned.
    if (zip_file_t* file = zip_fopen_index(archive, i, 0)) {
      member.data.resize(static_cast<int>(stat.size));
      zip_fread(file, member.data.data(), stat.size);
      zip_fclose(file);
    }
    members.push_back(member);
  }
  // Nothing was changed, so the read-only archive is closed without writing.
  zip_discard(archive);
  return members;
}
