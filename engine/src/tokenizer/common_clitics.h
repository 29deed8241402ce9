// Common clitics of a language that treebanks write as tokens of their own after a hyphen
// (French inversion: "vas-tu" -> "vas" "-tu", "a-t-elle" -> "a" "-t-elle", "donne-le-moi"
// -> "donne" "-le" "-moi"), also where the treebank shows them too rarely to learn.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace parlune::detail {

// Lower-cased, each starting with its hyphen; none for a language without such a list.
std::vector<std::string> common_clitics(std::string_view lang);

}  // namespace parlune::detail
