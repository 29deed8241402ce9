/*
 * Gives a fixed list of hyphen-led French clitics for "fr" and an empty list for every other code,
 * including an empty one.
 */
#include "tokenizer/common_clitics.h"

namespace parlune::detail {

std::vector<std::string> common_clitics(std::string_view lang) {
  if (lang == "fr")
    return {"-t-il", "-t-elle", "-t-on", "-t-ils", "-t-elles", "-je",  "-tu",   "-il",
            "-elle", "-on",     "-nous", "-vous", "-ils",     "-elles", "-moi", "-toi",
            "-le",   "-la",     "-les",  "-lui",  "-leur",    "-en",   "-y",   "-ce"};
  return {};
}

}  // namespace parlune::detail
