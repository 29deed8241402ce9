// Lists of input files: natural order of paths and the text files below a folder.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace parlune {

// True when path `a` comes before `b` in natural order. Each path is cut into alternating text
// pieces (compared in lower case, by code point) and runs of ASCII digits (compared by value,
// whatever their length); a key that is a prefix of the other sorts first. Paths that are not
// valid UTF-8 compare their text pieces byte by byte.
bool natural_less(std::string_view a, std::string_view b);

// The indexes of `paths` in natural order of the paths (stable for equal keys).
std::vector<std::size_t> natural_order(const std::vector<std::string>& paths);

// The same paths in natural order (stable for equal keys).
std::vector<std::string> natural_sorted(std::vector<std::string> paths);

// Every file below `folder`, at any depth, whose extension is ".txt" in any case, in natural
// order of the paths, each written as `folder` joined with its path below it. Hidden files are
// included; links to folders are not entered; folders named "tagged" (the application's
// results) are skipped. Throws Error when `folder` cannot be read.
std::vector<std::string> text_files_below(const std::string& folder);

// True when `path` can name a document in every output format: valid UTF-8 without control
// characters (no tab or line break).
bool can_name_document(std::string_view path);

}  // namespace parlune
