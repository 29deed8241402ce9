// Shared set-up of the fuzz targets: a small trained model in a temporary folder.
#pragma once

#include <unistd.h>
#include <filesystem>
#include <sstream>
#include <string>

#include "parlune/train.h"

namespace parlune::fuzz {

// Trains the tiny fixture model once into a temporary folder and returns its path.
inline const std::string& tiny_model() {
  static const std::string dir = [] {
    const auto path = std::filesystem::temp_directory_path() /
                      ("parlune_fuzz_model_" + std::to_string(::getpid()));
    std::filesystem::remove_all(path);
    std::ostringstream log;
    train_model({"en", "en_core_web_sm", PARLUNE_FIXTURES_DIR "/tiny/train.conllu",
                 PARLUNE_FIXTURES_DIR "/tiny/dev.conllu", "", path.string()},
                log);
    return path.string();
  }();
  return dir;
}

}  // namespace parlune::fuzz
