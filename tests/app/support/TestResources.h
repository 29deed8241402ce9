// A throw-away resource folder with the two model folders, and fixture models to put in it.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <utility>
#include <vector>

#include "models/ModelStore.h"

class TestResources {
 public:
  // Creates the folder (with language_models/ and language_model_builds/ and the shipped
  // language identifier) and points every GetBaseNames and QSettings made afterwards at it.
  TestResources();
  ~TestResources();

  QString root() const { return dir_.path(); }
  ModelStore store() const { return ModelStore::inResourceFolder(root()); }
  QString packages() const { return store().packageFolder(); }
  QString builds() const { return store().buildFolder(); }

  // Copies the tiny fixture package in as <fileName> (default: en_core_web_sm of this
  // engine's version).
  QString addTinyPackage(const QString& fileName = QString());
  // Copies the tiny fixture model folder in as builds()/<folderName> (default as above).
  QString addTinyModelFolder(const QString& folderName = QString());
  // Copies the model release tables of tests/fixtures/model_release in, with their models of
  // the 1.0 series moved to this engine's (see forEngine()).
  void addReleaseTables();
  // Copies in the English model package that the source tree ships (to_include), for the
  // offered version of this engine; an empty text, or why not. The application ships that
  // model, so its absence is a fault of the tree.
  QString addShippedEnglishPackage();

 private:
  QTemporaryDir dir_;
};

// `text` with every model version of the 1.0 series ("1.0.0", "1.0.3") moved to this engine's
// major.minor version, so that tests written for the one series hold for the engine's:
// forEngine("en_core_web_sm-1.0.0") is "en_core_web_sm-1.1.0" in engine 1.1.
QString forEngine(const QString& text);

// Copies a folder tree; fails the calling test on error.
bool copyFolder(const QString& from, const QString& to);

// The entries of a folder (names, sorted), for before/after comparisons.
QStringList folderListing(const QString& folder);

// One member of a test archive.
struct ZipMember {
  QString name;
  QByteArray data;
  bool symlink = false;  // stored as a Unix symbolic link whose target is `data`
};

// Writes a ZIP archive with the given members; false on failure.
bool writeZip(const QString& path, const std::vector<ZipMember>& members);

// The members of the tiny fixture package, read back (names and contents).
std::vector<ZipMember> readZip(const QString& path);
