// Model packages: "<key>-py3-none-any.whl" ZIP archives holding "<key>.dist-info/" (METADATA,
// RECORD, WHEEL) at the top level and the model folder at "<name>/<key>/".
#pragma once

#include <cstdint>
#include <string>

namespace parlune {

// Checks the model folder (it must load) and writes `<out_dir>/<key>-py3-none-any.whl`,
// creating `out_dir` when needed. Deterministic: members sorted, fixed time stamps. Returns
// the package path; throws Error on failure (no partial package is left behind).
std::string write_package(const std::string& model_dir, const std::string& out_dir);

// Limits of extract_package(): archives beyond them are refused.
inline constexpr uint64_t kMaxPackageMembers = 100000;
inline constexpr uint64_t kMaxUnpackedBytes = uint64_t{4} << 30;

// Extracts every member of the ZIP archive `package` below the folder `dest_dir` (created
// when missing), keeping relative paths. Throws Error, naming the archive, when it is no
// readable ZIP archive, when a member's data is damaged, when a member has an absolute path,
// a "." or ".." part, a backslash or a drive letter, when a member is a link or special
// file, when it holds more than kMaxPackageMembers members, or when it unpacks to more than
// `max_bytes` bytes. After an error `dest_dir` may hold part of the archive.
void extract_package(const std::string& package, const std::string& dest_dir,
                     uint64_t max_bytes = kMaxUnpackedBytes);

}  // namespace parlune
