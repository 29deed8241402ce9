// Edit scripts that turn a word form into its lemma: optional lower-casing, then cut
// characters near the front (Irish "bhfoireann" -> "foireann", Czech "nevyhrazený" ->
// "vyhrazený"), then strip characters from the end and append a string ("studies" -> strip
// 3, add "y").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

namespace parlune::detail {

struct EditScript {
  bool lower = false;       // lower-case the form first
  uint32_t keep_front = 0;  // characters kept at the front before the cut
  uint32_t cut_front = 0;   // characters removed after those
  uint32_t strip = 0;       // characters removed from the end
  std::string append;

  bool has_front() const { return cut_front > 0; }
  // The same script without its front cut, and only its front cut.
  EditScript end_part() const { return {lower, 0, 0, strip, append}; }
  EditScript front_part() const { return {false, keep_front, cut_front, 0, {}}; }

  bool operator<(const EditScript& o) const {
    return std::tie(lower, keep_front, cut_front, strip, append) <
           std::tie(o.lower, o.keep_front, o.cut_front, o.strip, o.append);
  }
  bool operator==(const EditScript& o) const { return !(*this < o) && !(o < *this); }
};

// Byte length of the longest common prefix of a and b that ends on a character boundary.
size_t common_prefix_bytes(std::string_view a, std::string_view b);

// The cheapest script turning `form` into `lemma` (lower-casing preferred on ties, so that
// the script also fits the capitalised form of a common word). With `front_cuts` a cut of
// up to 3 characters after at most 2 kept ones is tried too, and taken only when it makes
// the script cheaper.
EditScript derive_script(std::string_view form, std::string_view lemma, bool front_cuts = false);

// True when `lemma` can be a lemma of `form`: not empty, no white space, no digit or sign of
// an address ('@', '/', ':', '#', '_', '=', '\\') that the form lacks, and, when it starts
// with the form, longer by at most max(7, length of the form) characters. Treebanks hold a
// few lemmas that fail this (a name glued to an e-mail address); models never learn them.
bool plausible_lemma(std::string_view form, std::string_view lemma);

// The characters that the front cut of `script` removes from `lower`, or "" when it is too
// short for it.
std::string_view front_cut_letters(const EditScript& script, std::string_view lower);

// Applies `script` to `form`; `lower_form` is `form` lower-cased. False when the form is
// too short for it.
bool apply_script(const EditScript& script, std::string_view form, std::string_view lower_form,
                  std::string& out);

}  // namespace parlune::detail
