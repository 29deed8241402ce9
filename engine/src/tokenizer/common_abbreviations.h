// Common abbreviations of a language, written with their period and lower-cased: the
// tokenizer keeps them whole and the sentence splitter knows them, also where a treebank
// lacks them. Words that end sentences in that language ("sig." in Danish, "sen." in
// Finnish) are in no list of it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace parlune::detail {

// The list of the ISO 639-1 code `lang`; an empty code gives the English list (the
// tokenizer's defaults), an unknown one none.
std::vector<std::string> common_abbreviations(std::string_view lang);

}  // namespace parlune::detail
