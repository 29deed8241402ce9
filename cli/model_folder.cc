/*
 * Turns the model a command names into a folder to load. A path that is not a .whl file is used as
 * given. A .whl file is unpacked into a private temporary folder, and the one subfolder holding
 * meta.json becomes path(). The destructor removes that temporary folder, and a failed unpack
 * removes it before the error leaves the constructor.
 */
#include "model_folder.h"

#include <filesystem>
#include <vector>

#include "base/platform.h"
#include "parlune/nlp.h"
#include "parlune/package.h"

namespace parlune::cli {
namespace {

namespace fs = std::filesystem;

// A name ending in ".whl" that is not a folder counts as a package, even when it does not exist,
// so the constructor can report it as missing. An error while checking is kept in ec and reads as
// "not a folder".
bool is_package(const std::string& path) {
  std::error_code ec;
  return path.size() > 4 && path.compare(path.size() - 4, 4, ".whl") == 0 &&
         !fs::is_directory(platform::utf8_path(path), ec);
}

// The model folder of an unpacked package: "<name>/<key>/" holding meta.json.
std::string find_model_folder(const std::string& root, const std::string& package) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (const auto& top : fs::directory_iterator(platform::utf8_path(root), ec)) {
    // Top-level folders with the .dist-info extension are skipped, and each other top-level folder
    // is searched one level down.
    if (!top.is_directory() || top.path().extension() == ".dist-info") continue;
    for (const auto& sub : fs::directory_iterator(top.path(), ec))
      if (sub.is_directory() && fs::is_regular_file(sub.path() / "meta.json")) found.push_back(sub);
  }
  // Exactly one match is accepted: none and several throw different messages, so a package must
  // hold a single folder with meta.json.
  if (found.size() != 1)
    throw Error("The model package " + package +
                (found.empty() ? " holds no model folder." : " holds more than one model folder."));
  return platform::utf8_string(found.front());
}

}  // namespace

ModelFolder::ModelFolder(const std::string& model) : path_(model) {
  if (!is_package(model)) return;
  std::error_code ec;
  if (!fs::is_regular_file(platform::utf8_path(model), ec))
    throw Error("The model package " + model + " does not exist.");
  unpacked_ = platform::make_private_temporary_folder("parlune-nlp-");
  // The temporary folder is removed here on any failure before rethrowing, because a destructor
  // does not run for a constructor that throws.
  try {
    extract_package(model, unpacked_);
    path_ = find_model_folder(unpacked_, model);
  } catch (...) {
    fs::remove_all(platform::utf8_path(unpacked_), ec);
    throw;
  }
}

ModelFolder::~ModelFolder() {
  std::error_code ec;
  if (!unpacked_.empty()) fs::remove_all(platform::utf8_path(unpacked_), ec);
}

}  // namespace parlune::cli
