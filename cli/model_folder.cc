#include "model_folder.h"

#include <stdlib.h>

#include <filesystem>
#include <vector>

#include "parlune/nlp.h"
#include "parlune/package.h"

namespace parlune::cli {
namespace {

namespace fs = std::filesystem;

bool is_package(const std::string& path) {
  std::error_code ec;
  return path.size() > 4 && path.compare(path.size() - 4, 4, ".whl") == 0 &&
         !fs::is_directory(path, ec);
}

// A new private folder in the system's temporary folder.
std::string make_temporary_folder() {
  std::error_code ec;
  std::string pattern = (fs::temp_directory_path(ec) / "parlune-nlp-XXXXXX").string();
  if (ec || !mkdtemp(pattern.data()))
    throw Error("Could not create a temporary folder to unpack the model package into.");
  return pattern;
}

// The model folder of an unpacked package: "<name>/<key>/" holding meta.json.
std::string find_model_folder(const std::string& root, const std::string& package) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (const auto& top : fs::directory_iterator(root, ec)) {
    if (!top.is_directory() || top.path().extension() == ".dist-info") continue;
    for (const auto& sub : fs::directory_iterator(top.path(), ec))
      if (sub.is_directory() && fs::is_regular_file(sub.path() / "meta.json")) found.push_back(sub);
  }
  if (found.size() != 1)
    throw Error("The model package " + package +
                (found.empty() ? " holds no model folder." : " holds more than one model folder."));
  return found.front().string();
}

}  // namespace

ModelFolder::ModelFolder(const std::string& model) : path_(model) {
  if (!is_package(model)) return;
  std::error_code ec;
  if (!fs::is_regular_file(model, ec))
    throw Error("The model package " + model + " does not exist.");
  unpacked_ = make_temporary_folder();
  try {
    extract_package(model, unpacked_);
    path_ = find_model_folder(unpacked_, model);
  } catch (...) {
    fs::remove_all(unpacked_, ec);
    throw;
  }
}

ModelFolder::~ModelFolder() {
  std::error_code ec;
  if (!unpacked_.empty()) fs::remove_all(unpacked_, ec);
}

}  // namespace parlune::cli
