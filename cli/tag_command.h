// "parlune-nlp tag": tags one text, or many documents into one stream or a folder.
#pragma once

#include <string>
#include <vector>

namespace parlune::cli {

// Runs the command on `args` (after "tag"); the exit code.
int tag_command(const std::vector<std::string>& args);

}  // namespace parlune::cli
