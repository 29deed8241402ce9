#include "lemmatizer/lemma_rules.h"

#include <algorithm>

#include "base/char_class.h"
#include "base/text_features.h"
#include "base/utf8.h"

namespace parlune::detail {
namespace {

EditScript script_from(std::string_view base, std::string_view lemma, bool lower) {
  size_t keep = common_prefix_bytes(base, lemma);
  EditScript s;
  s.lower = lower;
  s.strip = static_cast<uint32_t>(char_count(base.substr(keep)));
  s.append = std::string(lemma.substr(keep));
  return s;
}

size_t cost(const EditScript& s) { return s.cut_front + s.strip + char_count(s.append); }

// The cheapest script from `base` with a front cut, or one without.
EditScript best_from(std::string_view base, std::string_view lemma, bool lower, bool front_cuts) {
  EditScript best = script_from(base, lemma, lower);
  if (!front_cuts) return best;
  const size_t chars = char_count(base);
  std::string cut;
  for (uint32_t keep = 0; keep <= 2; ++keep) {
    for (uint32_t n = 1; n <= 3 && keep + n + 2 <= chars; ++n) {
      const size_t a = prefix_bytes(base, keep), b = prefix_bytes(base, keep + n);
      cut.assign(base.substr(0, a));
      cut.append(base.substr(b));
      EditScript s = script_from(cut, lemma, lower);
      s.keep_front = keep;
      s.cut_front = n;
      if (cost(s) < cost(best)) best = s;
    }
  }
  return best;
}

bool next_is_alnum(std::string_view s, size_t i) {
  return i < s.size() && is_alnum_class(char_class(next_code_point(s, i)));
}

}  // namespace

size_t common_prefix_bytes(std::string_view a, std::string_view b) {
  size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  while (n > 0 && n < a.size() && (static_cast<unsigned char>(a[n]) & 0xC0) == 0x80) --n;
  return n;
}

EditScript derive_script(std::string_view form, std::string_view lemma, bool front_cuts) {
  EditScript keep = best_from(form, lemma, false, front_cuts);
  std::string lower = lower_utf8(form);
  EditScript low = best_from(lower, lemma, true, front_cuts);
  return cost(low) <= cost(keep) ? low : keep;
}

bool plausible_lemma(std::string_view form, std::string_view lemma) {
  if (lemma.empty()) return false;
  CharClass before = CharClass::Space;
  for (size_t i = 0; i < lemma.size();) {
    const size_t start = i;
    const char32_t c = next_code_point(lemma, i);
    const CharClass k = char_class(c);
    if (k == CharClass::Space) return false;
    // '#', '_' and '=' between word characters mark the parts of a compound or a derivation
    // ("pelti#katto", "mängu_film", "painuta=tud").
    const bool joint =
        (c == '#' || c == '_' || c == '=') && is_alnum_class(before) && next_is_alnum(lemma, i);
    before = k;
    if (joint) continue;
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

std::string_view front_cut_letters(const EditScript& script, std::string_view lower) {
  if (char_count(lower) < script.keep_front + script.cut_front + 1) return {};
  const size_t a = prefix_bytes(lower, script.keep_front);
  return lower.substr(a, prefix_bytes(lower, script.keep_front + script.cut_front) - a);
}

bool apply_script(const EditScript& script, std::string_view form, std::string_view lower_form,
                  std::string& out) {
  std::string_view base = script.lower ? lower_form : form;
  std::string cut;
  if (script.has_front()) {
    if (char_count(base) < script.keep_front + script.cut_front + 1) return false;
    const size_t a = prefix_bytes(base, script.keep_front);
    const size_t b = prefix_bytes(base, script.keep_front + script.cut_front);
    cut.assign(base.substr(0, a));
    cut.append(base.substr(b));
    base = cut;
  }
  size_t end = suffix_bytes(base, script.strip);
  if (script.strip > 0 && char_count(base.substr(base.size() - end)) < script.strip) return false;
  out.assign(base.substr(0, base.size() - end));
  out.append(script.append);
  return true;
}

}  // namespace parlune::detail
