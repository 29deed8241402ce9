#include "lemmatizer/lemma_rules.h"

#include "base/text_features.h"

namespace parlune::detail {
namespace {

// Byte length of the longest common prefix of a and b that ends on a character boundary.
size_t common_prefix(std::string_view a, std::string_view b) {
  size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  while (n > 0 && n < a.size() && (static_cast<unsigned char>(a[n]) & 0xC0) == 0x80) --n;
  return n;
}

EditScript script_from(std::string_view base, std::string_view lemma, bool lower) {
  size_t keep = common_prefix(base, lemma);
  EditScript s;
  s.lower = lower;
  s.strip = static_cast<uint32_t>(char_count(base.substr(keep)));
  s.append = std::string(lemma.substr(keep));
  return s;
}

size_t cost(const EditScript& s) { return s.strip + s.append.size(); }

}  // namespace

EditScript derive_script(std::string_view form, std::string_view lemma) {
  EditScript keep = script_from(form, lemma, false);
  std::string lower = lower_utf8(form);
  EditScript low = script_from(lower, lemma, true);
  return cost(low) <= cost(keep) ? low : keep;
}

bool apply_script(const EditScript& script, std::string_view form, std::string_view lower_form,
                  std::string& out) {
  std::string_view base = script.lower ? lower_form : form;
  size_t cut = suffix_bytes(base, script.strip);
  if (script.strip > 0 && char_count(base.substr(base.size() - cut)) < script.strip) return false;
  out.assign(base.substr(0, base.size() - cut));
  out.append(script.append);
  return true;
}

}  // namespace parlune::detail
