// The model a command names: a model folder, or a model package file unpacked for the run.
#pragma once

#include <string>

namespace parlune::cli {

class ModelFolder {
 public:
  // `model` is a model folder or a package file ("<key>-py3-none-any.whl"); a package is
  // unpacked into a new temporary folder, removed again by the destructor. Throws Error when
  // the package cannot be read or holds no model folder.
  explicit ModelFolder(const std::string& model);
  ~ModelFolder();
  ModelFolder(const ModelFolder&) = delete;
  ModelFolder& operator=(const ModelFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string unpacked_;  // the temporary folder, when a package was unpacked
};

}  // namespace parlune::cli
