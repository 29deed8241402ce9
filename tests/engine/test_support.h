// Helpers shared by the engine and command-line tests: temporary folders and whole files.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "parlune/nlp.h"

namespace parlune::test {

// A fresh folder below the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("parlune_test_" + std::to_string(rd()) + "_" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const {
    return (path_ / std::filesystem::u8path(name)).u8string();
  }

 private:
  std::filesystem::path path_;
};

inline std::string read_file(const std::string& path) {
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void write_file(const std::string& path, const std::string& content) {
  std::ofstream out(std::filesystem::u8path(path), std::ios::binary | std::ios::trunc);
  out << content;
}

// Copies the tiny fixture model into `dir`/name and returns the copy's path.
inline std::string copy_tiny_model(const TempDir& dir, const std::string& name = "model") {
  const std::string target = dir / name;
  std::filesystem::copy(PARLUNE_TINY_MODEL, target, std::filesystem::copy_options::recursive);
  return target;
}

// `s` quoted for the shell.
inline std::string shell_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The key of model `name` as this engine trains it: "en_core_web_sm-1.1.0".
inline std::string model_key(const std::string& name) { return name + "-" + engine_version(); }

// The engine's major.minor version ("1.1"), under which compatibility.json lists its models.
inline std::string engine_series() {
  const std::string& v = engine_version();
  return v.substr(0, v.find('.', v.find('.') + 1));
}

inline std::string fixture(const std::string& rel) {
  return std::string(PARLUNE_FIXTURES_DIR) + "/" + rel;
}

}  // namespace parlune::test
