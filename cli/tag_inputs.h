// The documents of "parlune-nlp tag": files and folders named on the command line or in a list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace parlune::cli {

struct TagInput {
  std::string path;      // as given, or the folder as given joined with the path below it
  std::string relative;  // where its output goes below --output-dir
  std::uintmax_t bytes = 0;  // its size (0 when it is no regular file)
};

// The inputs in order: every name in `names`, then every line of the file `list` ("-":
// standard input; empty: none). A folder gives the .txt files below it in natural order
// (see text_files_below), each with its path below the folder as `relative`; a file its name
// as given, or only its last component when that is absolute or climbs with "..". Throws
// Error on a name that does not exist or cannot name a document (invalid UTF-8, a control
// character).
std::vector<TagInput> list_tag_inputs(const std::vector<std::string>& names,
                                      const std::string& list);

// `relative` with its extension (if any) replaced by `extension` (".conllu").
std::string output_name(const std::string& relative, const std::string& extension);

}  // namespace parlune::cli
