// Edit scripts that turn a word form into its lemma: optional lower-casing, then strip
// characters from the end and append a string ("studies" -> strip 3, add "y").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace parlune::detail {

struct EditScript {
  bool lower = false;  // lower-case the form first
  uint32_t strip = 0;  // characters removed from the end
  std::string append;

  bool operator<(const EditScript& o) const {
    if (lower != o.lower) return lower < o.lower;
    if (strip != o.strip) return strip < o.strip;
    return append < o.append;
  }
  bool operator==(const EditScript& o) const {
    return lower == o.lower && strip == o.strip && append == o.append;
  }
};

// The shortest script turning `form` into `lemma` (lower-casing preferred on ties, so
// that the script also fits the capitalised form of a common word).
EditScript derive_script(std::string_view form, std::string_view lemma);

// True when `lemma` can be a lemma of `form`: not empty, no white space, no digit or sign of
// an address ('@', '/', ':', '#', '_', '=', '\\') that the form lacks, and, when it starts
// with the form, longer by at most max(7, length of the form) characters. Treebanks hold a
// few lemmas that fail this (a name glued to an e-mail address); models never learn them.
bool plausible_lemma(std::string_view form, std::string_view lemma);

// Applies `script` to `form`; `lower_form` is `form` lower-cased. False when the form is
// too short for it.
bool apply_script(const EditScript& script, std::string_view form, std::string_view lower_form,
                  std::string& out);

}  // namespace parlune::detail
