// Keeps the user's writable copy of the shipped resources (documents, icon, tables, shipped
// model packages) in step with the read-only installed copy, across upgrades, without
// touching what the user added (downloaded models, unpacked models).
#pragma once

#include <QString>
#include <functional>

namespace resources {

// Name of the list of shipped files kept in the writable folder: one line per file,
// "<relative path>\t<size>\t<modification time, ms>\t<SHA-256, hex>".
inline constexpr const char* kShippedListName = ".shipped";

// Told of each shipped file that replaced an older copy or was withdrawn: the folder and the
// file's relative path ('/'-separated). What was made from the old file goes with it.
using ShippedFileChanged = std::function<void(const QString& folder, const QString& relative)>;

// Brings `folder` up to date with `installedCopy`:
// - a shipped file that is new or whose content changed since the last call is copied in
//   (replacing the old copy; `changed` is told);
// - a file shipped before and no longer shipped is removed (`changed` is told), unless its
//   content is no longer what was shipped;
// - a shipped file the user removed stays removed while its content does not change;
// - every other file of `folder` is left alone.
// Cheap when nothing changed (sizes and times only). False on the first failure, whose path
// and system reason then go to `why` when given.
bool refreshShippedResources(const QString& installedCopy, const QString& folder,
                             const ShippedFileChanged& changed = {}, QString* why = nullptr);

}  // namespace resources
