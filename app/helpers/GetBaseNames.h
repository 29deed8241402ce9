// Where the resource folder lies: `to_include` at the root of a development tree, or
// `app_resources` in the user's data folder of an installed build.
#pragma once

#include <QString>

#include "helpers/ShippedResources.h"

class GetBaseNames {
 public:
  // Settles the resource folder once. `developmentFolder` is the folder name looked for at
  // the root of a development tree.
  explicit GetBaseNames(const QString& developmentFolder = QStringLiteral("to_include"));

  // The resource folder joined with `relativePath` (forward slashes allowed).
  QString get_resource_path(const QString& relativePath) const;
  QString resourceFolder() const { return resourceFolder_; }
  // The read-only folder of model packages installed for all users (the Debian package
  // parlune-models): <prefix>/share/parlune-models beside an installed build; empty in a
  // development tree.
  QString systemModelFolder() const { return systemModelFolder_; }
  // Why this process could not make or fill the resource folder, naming the path and the
  // system's reason; empty when it is ready.
  QString problem() const;

  // Tests point every GetBaseNames made afterwards at `folder`; an empty text undoes it.
  static void setResourceFolderOverride(const QString& folder);
  // Tests point the system model folder of every GetBaseNames made afterwards at `folder`
  // (none when empty); while a resource folder override is set, there is none otherwise.
  static void setSystemModelFolderOverride(const QString& folder);
  // What an installed build's refresh of the shipped resources tells (see
  // refreshShippedResources); set once at start-up.
  static void setShippedFileChanged(const resources::ShippedFileChanged& changed);

 private:
  QString resourceFolder_;
  QString systemModelFolder_;
};

namespace resources {

// The development resource folder: `developmentFolder` beside a CMakeLists.txt in
// `executableDir` or one of its ancestors (at most three levels up); empty when none.
QString findDevelopmentFolder(const QString& executableDir, const QString& developmentFolder);

// The read-only resources of an installed build: <prefix>/share/parlune for <prefix>/bin.
QString installedCopyFolder(const QString& executableDir);

// The model packages installed for all users: <prefix>/share/parlune-models for <prefix>/bin.
QString systemModelFolder(const QString& executableDir);

// The writable resource folder of an installed build, `app_resources` in `dataDir`.
// On first start (the folder is missing) it is seeded with a copy of `installedCopy`; later
// starts bring it in step with `installedCopy` (refreshShippedResources, telling `changed`).
// When the folder cannot be made or seeded, `why` (when given) says where and why; a folder
// that could be made but not seeded is left empty and seeded again on the next start.
QString prepareInstalledFolder(const QString& dataDir, const QString& installedCopy,
                               const ShippedFileChanged& changed = {}, QString* why = nullptr);

// Copies the folder tree `from` into `to` (created when missing); false on the first failure,
// whose path and reason then go to `why` when given.
bool copyTree(const QString& from, const QString& to, QString* why = nullptr);

}  // namespace resources
