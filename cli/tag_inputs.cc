/*
 * Builds the ordered input list for the tag command. Each named path, then each line of an
 * optional list file, goes through add. add expands a folder into the text files below it and
 * records three things for every file: the path to read, the relative name used below
 * --output-dir, and the size used for the progress share. Every name is checked as a document name
 * before any tagging starts.
 */
#include "tag_inputs.h"

#include <filesystem>
#include <fstream>
#include <iostream>

#include "base/platform.h"
#include "parlune/file_order.h"
#include "parlune/nlp.h"

namespace parlune::cli {
namespace {

namespace fs = std::filesystem;

void check_name(const std::string& path) {
  if (can_name_document(path)) return;
  // Control characters and DEL become '?', so the message stays on one line.
  std::string shown = path;  // on one line
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  throw Error("The file name " + shown +
              " cannot name a document: it is not UTF-8 text or holds a control character.");
}

// A name that climbs with "..", is absolute or has a root name keeps only its last component,
// which keeps its output below the output folder. For example, "../a/b.txt" gives "b.txt", while
// "a/./b.txt" gives "a/b.txt".
std::string relative_name(const std::string& path) {
  const fs::path p = platform::utf8_path(path);
  for (const auto& part : p)
    if (part == "..") return platform::utf8_string(p.filename());
  return p.is_absolute() || p.has_root_name() ? platform::utf8_string(p.filename())
                                              : p.lexically_normal().generic_u8string();
}

void add(const std::string& name, std::vector<TagInput>& inputs) {
  check_name(name);  // also names no system can hold: one line for every error
  std::error_code ec;
  const fs::file_status status = fs::status(platform::utf8_path(name), ec);
  if (ec || !fs::exists(status)) throw Error("Cannot open " + name + ".");
  if (fs::is_directory(status)) {
    // A folder named without a trailing separator gets one added, so the prefix always ends in
    // "/". For example, "docs" gives prefix "docs/", and "docs/a/x.txt" gets the relative name
    // "a/x.txt".
    const std::string prefix = platform::utf8_path(name).has_filename() ? name + "/" : name;
    for (std::string& path : text_files_below(name)) {
      check_name(path);
      const std::uintmax_t bytes = fs::file_size(platform::utf8_path(path), ec);
      // A size that cannot be read counts as 0.
      inputs.push_back({path, path.substr(prefix.size()), ec ? 0 : bytes});
    }
    return;
  }
  // A name that is not a regular file, such as a pipe, is still accepted, with size 0.
  const std::uintmax_t bytes =
      fs::is_regular_file(status) ? fs::file_size(platform::utf8_path(name), ec) : 0;
  inputs.push_back({name, relative_name(name), ec ? 0 : bytes});
}

}  // namespace

std::vector<TagInput> list_tag_inputs(const std::vector<std::string>& names,
                                      const std::string& list) {
  std::vector<TagInput> inputs;
  for (const std::string& name : names) add(name, inputs);
  if (list.empty()) return inputs;
  std::ifstream file;
  if (list != "-") {
    file.open(platform::utf8_path(list), std::ios::binary);
    if (!file) throw Error("Cannot open " + list + ".");
  }
  std::istream& in = list == "-" ? std::cin : file;
  for (std::string line; std::getline(in, line);) {
    // A trailing CR is stripped so list files with CRLF line ends work. Empty lines are skipped.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) add(line, inputs);
  }
  // Only a read failure throws. Reaching the end of the list sets eof and fail, which is normal.
  if (in.bad()) throw Error("Cannot read " + list + ".");
  return inputs;
}

std::string output_name(const std::string& relative, const std::string& extension) {
  fs::path p = platform::utf8_path(relative);
  p.replace_extension(extension);
  return p.generic_u8string();
}

}  // namespace parlune::cli
