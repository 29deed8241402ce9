// Typographic forms read like the plain forms a model knows: before the components run, a
// word written with curly apostrophes, other quotation marks, dashes or the ellipsis
// character that the model does not know takes the form it knows ("d’" as "d'", "„" as
// "\""); afterwards the words get their text back, and a lemma that is that form, the text.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/component.h"

namespace parlune::detail {

class Tagger;

class TypographicForms {
 public:
  // `tagger` tells which forms the model knows; without one the plainest form is taken.
  void read_as_plain(Doc& doc, const Tagger* tagger);
  void give_back(Doc& doc);

 private:
  std::vector<std::pair<size_t, std::string>> written_;  // token index, text as written
  std::vector<std::string> alternatives_;
};

}  // namespace parlune::detail
