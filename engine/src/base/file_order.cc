/*
 * Sorts file paths in natural order and lists the text files below a folder in that order.
 * natural_key splits each path into alternating text and digit pieces. compare_keys compares text
 * pieces by bytes and digit pieces by numeric value, so "ch2" sorts before "ch10". natural_order
 * computes each key once and stable-sorts indexes, and both natural_sorted and text_files_below
 * build on it.
 */
#include "parlune/file_order.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/platform.h"
#include "base/text_features.h"
#include "base/utf8.h"
#include "parlune/nlp.h"

namespace parlune {
namespace {

namespace fs = std::filesystem;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Alternating pieces: text (lower-cased), digits, text, ...; always starts with text.
std::vector<std::string> natural_key(std::string_view s) {
  // Text pieces of invalid UTF-8 are kept as bytes instead of being lowered.
  const bool valid = !detail::find_invalid_utf8(s);
  std::vector<std::string> pieces;
  size_t pos = 0;
  bool digits = false;
  // The do-while yields at least one piece, so "" gives [""]. A path starting with a digit starts
  // with an empty text piece: "2a" gives ["", "2", "a"].
  do {
    const size_t start = pos;
    while (pos < s.size() && is_digit(s[pos]) == digits) ++pos;
    const std::string_view piece = s.substr(start, pos - start);
    pieces.push_back(digits || !valid ? std::string(piece) : detail::lower_utf8(piece));
    digits = !digits;
  } while (pos < s.size());
  return pieces;
}

// Digit runs by value, whatever their length: leading zeros dropped, then length, then digits.
int compare_numbers(std::string_view a, std::string_view b) {
  auto significant = [](std::string_view s) {
    size_t i = 0;
    while (i + 1 < s.size() && s[i] == '0') ++i;
    return s.substr(i);
  };
  const std::string_view x = significant(a), y = significant(b);
  if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
  return x.compare(y);
}

// UTF-8 byte order is code point order.
int compare_keys(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t k = 0; k < n; ++k) {
    // Odd indexes hold digit runs, because natural_key alternates starting with text.
    const int c = (k % 2) ? compare_numbers(a[k], b[k]) : a[k].compare(b[k]);
    if (c != 0) return c < 0 ? -1 : 1;
  }
  // A key that is a prefix of the other sorts first.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool has_txt_extension(const fs::path& path) {
  const std::string name = platform::utf8_string(path.filename());
  const size_t dot = name.rfind('.');
  // The name needs exactly three characters after its last dot, and a name like ".txt" whose only
  // dot comes first does not count.
  if (dot == std::string::npos || dot == 0 || name.size() - dot != 4) return false;
  std::string ext = name.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ext == "txt";
}

}  // namespace

bool natural_less(std::string_view a, std::string_view b) {
  // Builds both keys on every call; natural_order avoids this cost for a whole list.
  return compare_keys(natural_key(a), natural_key(b)) < 0;
}

std::vector<size_t> natural_order(const std::vector<std::string>& paths) {
  std::vector<std::vector<std::string>> keys;
  keys.reserve(paths.size());
  for (const std::string& path : paths) keys.push_back(natural_key(path));
  std::vector<size_t> order(paths.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Stable, so paths whose keys compare equal keep their input order; "A.txt" and "a.txt" are one
  // example, and digit runs such as "7" and "07" are another.
  std::stable_sort(order.begin(), order.end(),
                   [&keys](size_t x, size_t y) { return compare_keys(keys[x], keys[y]) < 0; });
  return order;
}

std::vector<std::string> natural_sorted(std::vector<std::string> paths) {
  std::vector<std::string> sorted;
  sorted.reserve(paths.size());
  // Consumes paths, moving each string out.
  for (size_t i : natural_order(paths)) sorted.push_back(std::move(paths[i]));
  return sorted;
}

bool can_name_document(std::string_view path) {
  if (detail::find_invalid_utf8(path)) return false;
  for (char c : path)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

std::vector<std::string> text_files_below(const std::string& folder) {
  std::error_code ec;
  const fs::path root = platform::utf8_path(folder);
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
  if (ec) throw Error("Cannot read the folder " + folder + ": " + ec.message() + ".");
  // "docs/", "docs\" (Windows) and "C:" end in a separator already.
  const std::string prefix = folder.empty() || !root.has_filename() ? folder : folder + "/";
  std::vector<std::string> found;
  // increment(ec) reports errors through ec, which is checked at the top of the next pass.
  for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
    if (ec) throw Error("Cannot read the folder " + folder + ": " + ec.message() + ".");
    const fs::directory_entry& entry = *it;
    // Folders named "tagged" are listed but not entered. Symlinks to folders are not entered
    // either, because the iterator does not follow them unless asked to.
    if (entry.is_directory(ec) && !entry.is_symlink(ec)) {
      if (entry.path().filename() == "tagged") it.disable_recursion_pending();
      continue;
    }
    if (entry.is_regular_file(ec) && has_txt_extension(entry.path()))
      found.push_back(prefix + entry.path().lexically_relative(root).generic_u8string());
  }
  return natural_sorted(std::move(found));
}

}  // namespace parlune
