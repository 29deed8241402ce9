// Keeps the user's writable copy of the shipped resources (documents, icon, tables, shipped
// model packages) in step with the read-only installed copy, across upgrades, without
// touching what the user added (downloaded models, unpacked models).
#pragma once

#include <QString>

namespace resources {

// Name of the list of shipped files kept in the writable folder: one line per file,
// "<relative path>\t<size>\t<modification time, ms>\t<SHA-256, hex>".
inline constexpr const char* kShippedListName = ".shipped";

// Brings `folder` up to date with `installedCopy`:
// - a shipped file that is new or whose content changed since the last call is copied in
//   (replacing the old copy, and the unpacked folder of a replaced model package);
// - a file shipped before and no longer shipped is removed (with the unpacked folder of a
//   model package), unless its content is no longer what was shipped;
// - a shipped file the user removed stays removed while its content does not change;
// - every other file of `folder` is left alone.
// Cheap when nothing changed (sizes and times only). False on the first failure.
bool refreshShippedResources(const QString& installedCopy, const QString& folder);

}  // namespace resources
