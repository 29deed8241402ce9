// Model packages: "<key>-py3-none-any.whl" ZIP archives holding "<key>.dist-info/" (METADATA,
// RECORD, WHEEL) at the top level and the model folder at "<name>/<key>/".
#pragma once

#include <string>

namespace parlune {

// Checks the model folder (it must load) and writes `<out_dir>/<key>-py3-none-any.whl`,
// creating `out_dir` when needed. Deterministic: members sorted, fixed time stamps. Returns
// the package path; throws Error on failure (no partial package is left behind).
std::string write_package(const std::string& model_dir, const std::string& out_dir);

// Extracts every member of the package below `dest_dir`. Throws Error when the file is no
// readable ZIP archive or a member's path would lead outside `dest_dir`.
void extract_package(const std::string& package, const std::string& dest_dir);

}  // namespace parlune
