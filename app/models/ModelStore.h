// The models kept on disk: package files as downloaded in the package folder
// ("language_models") and unpacked model folders in the build folder ("language_model_builds"),
// both directly in the resource folder, and the packages of a read-only system model folder
// installed for all users (may be none). Lists what is installed, unpacks a package on first
// use, installs and removes models, and names the files a download writes first.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "models/ModelKey.h"
#include "models/get_installed_language_models.h"

class ModelStore {
 public:
  static QString packageFolderName();
  static QString buildFolderName();
  // The store of the resource folder `resourceFolder`, with the system model folder
  // `systemFolder` (none when empty).
  static ModelStore inResourceFolder(const QString& resourceFolder,
                                     const QString& systemFolder = QString());

  ModelStore(const QString& packageFolder, const QString& buildFolder,
             const QString& systemFolder = QString());

  QString packageFolder() const { return packageFolder_; }
  QString buildFolder() const { return buildFolder_; }
  // Model packages installed for all users; read in place, never written.
  QString systemFolder() const { return systemFolder_; }
  // Creates each missing folder, one level only (never the resource folder itself);
  // returns a sentence for each that could not be created, naming it and the system's reason.
  QStringList createFolders() const;

  // The installed models whose version fits the running engine: package files ("*.whl")
  // in listing order, then those of the system folder, then the entries of the build folder
  // in listing order.
  InstalledModelMap installed() const;
  // Removes the user's unpacked copies of system models whose package was removed or
  // replaced since they were unpacked; returns their keys.
  QStringList forgetWithdrawnSystemModels() const;

  // The unpacked folder of a key, or why there is none (empty when the model is simply not
  // installed).
  struct Folder {
    std::optional<QString> path;
    QString reason;
  };
  // Unpacks one package file of the key; an empty text or the problem.
  using Unpacker = std::function<QString(const QString& packagePath)>;
  // The unpacked folder of `key`. While it is missing, each package file of the key is
  // unpacked in listing order with `unpacker` (by default `unpack`), the user's before the
  // system folder's.
  Folder unpackedFolder(const QString& key, const Unpacker& unpacker = {}) const;
  // Unpacks the package file `packagePath` into the build folder as the model `key`; an
  // empty text or the problem (the build folder then is as it was).
  QString unpack(const QString& packagePath, const QString& key) const;

  // Where the package file of `key` lies once installed.
  QString packagePath(const ModelKey& key) const;
  // The hidden name in the package folder under which the package of `key` is written
  // first; the catalogue never lists it.
  QString partialPackagePath(const ModelKey& key) const;
  // Removes the partial package files of the package folder whose writing process is no
  // longer running (a download or copy that was killed); returns their names.
  QStringList removeStalePartials() const;
  // Moves the complete file `partial` into place as the package of `key`, replacing one
  // there; an empty text or the problem.
  QString placePackage(const QString& partial, const ModelKey& key) const;
  // Copies the package file `source` in as the package of `key`, through its partial name;
  // an empty text or the problem. On failure nothing new is left behind.
  QString install(const QString& source, const ModelKey& key) const;

  // Removes the package file or unpacked folder at `path` when it lies directly in one of
  // the two folders (never in the system folder) (symbolic links resolved). A path that no longer exists is passed over.
  // An empty text, or why nothing or not everything was removed.
  QString remove(const QString& path) const;

  // The shipped file at `relativePath` of `resourceFolder` was replaced or withdrawn: when it
  // is a model package of the package folder, its unpacked folder goes too.
  static void forgetUnpackedOf(const QString& resourceFolder, const QString& relativePath);

 private:
  // The package files of the package folder, then those of the system folder.
  QStringList packagePaths() const;

  QString packageFolder_, buildFolder_, systemFolder_;
};
