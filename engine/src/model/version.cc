#include "parlune/nlp.h"

namespace parlune {

// PARLUNE_ENGINE_VERSION comes from the top-level CMakeLists.txt.
const std::string& engine_version() {
  static const std::string version = PARLUNE_ENGINE_VERSION;
  return version;
}

}  // namespace parlune
