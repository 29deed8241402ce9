#include "parlune/nlp.h"

namespace parlune {

const std::string& engine_version() {
  static const std::string version = "1.0.0";
  return version;
}

}  // namespace parlune
