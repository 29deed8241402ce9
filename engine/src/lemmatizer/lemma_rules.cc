#include "lemmatizer/lemma_rules.h"

#include <algorithm>

#include "base/char_class.h"
#include "base/text_features.h"
#include "base/utf8.h"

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

bool plausible_lemma(std::string_view form, std::string_view lemma) {
  if (lemma.empty()) return false;
  for (size_t i = 0; i < lemma.size();) {
    const size_t start = i;
    const char32_t c = next_code_point(lemma, i);
    const CharClass k = char_class(c);
    if (k == CharClass::Space) return false;
    const bool marked = k == CharClass::Digit || c == '@' || c == '/' || c == ':' || c == '#' ||
                        c == '_' || c == '=' || c == '\\';
    if (marked && form.find(lemma.substr(start, i - start)) == std::string_view::npos) return false;
  }
  const std::string lower_form = lower_utf8(form), lower_lemma = lower_utf8(lemma);
  if (lower_lemma.compare(0, lower_form.size(), lower_form) == 0) {
    const size_t form_chars = char_count(form);
    if (char_count(lemma) > form_chars + std::max<size_t>(7, form_chars)) return false;
  }
  return true;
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
