#include "base/char_class.h"

#include "base/utf8.h"

namespace parlune::detail {
namespace {

struct Range {
  char32_t first, last;
  CharClass cls;
};

// Non-ASCII ranges that are not letters, sorted by first code point. Format characters
// follow their use in text: a soft hyphen or a zero-width joiner belongs to the word it
// stands in (a mark), a zero-width space or a byte-order mark separates words (space).
constexpr Range kRanges[] = {
    {0x0085, 0x0085, CharClass::Space},    {0x00A0, 0x00A0, CharClass::Space},
    {0x00A1, 0x00A1, CharClass::Punct},    {0x00A2, 0x00A9, CharClass::Symbol},
    {0x00AB, 0x00AB, CharClass::Punct},    {0x00AC, 0x00AC, CharClass::Symbol},
    {0x00AD, 0x00AD, CharClass::Mark},     {0x00AE, 0x00B1, CharClass::Symbol},
    {0x00B2, 0x00B3, CharClass::Digit},    {0x00B4, 0x00B4, CharClass::Symbol},
    {0x00B6, 0x00B7, CharClass::Punct},    {0x00B8, 0x00B8, CharClass::Symbol},
    {0x00B9, 0x00B9, CharClass::Digit},    {0x00BB, 0x00BB, CharClass::Punct},
    {0x00BC, 0x00BE, CharClass::Digit},    {0x00BF, 0x00BF, CharClass::Punct},
    {0x00D7, 0x00D7, CharClass::Symbol},   {0x00F7, 0x00F7, CharClass::Symbol},
    {0x0300, 0x036F, CharClass::Mark},     {0x037E, 0x037E, CharClass::Punct},
    {0x0387, 0x0387, CharClass::Punct},    {0x0483, 0x0489, CharClass::Mark},
    {0x055A, 0x055F, CharClass::Punct},    {0x0589, 0x058A, CharClass::Punct},
    {0x0591, 0x05BD, CharClass::Mark},     {0x05BE, 0x05BE, CharClass::Punct},
    {0x05BF, 0x05C7, CharClass::Mark},     {0x060C, 0x060D, CharClass::Punct},
    {0x0610, 0x061A, CharClass::Mark},     {0x061B, 0x061F, CharClass::Punct},
    {0x064B, 0x065F, CharClass::Mark},     {0x0660, 0x0669, CharClass::Digit},
    {0x066A, 0x066D, CharClass::Punct},    {0x0670, 0x0670, CharClass::Mark},
    {0x06D4, 0x06D4, CharClass::Punct},    {0x06D6, 0x06ED, CharClass::Mark},
    {0x06F0, 0x06F9, CharClass::Digit},    {0x0900, 0x0903, CharClass::Mark},
    {0x093A, 0x094F, CharClass::Mark},     {0x0951, 0x0957, CharClass::Mark},
    {0x0962, 0x0963, CharClass::Mark},     {0x0964, 0x0965, CharClass::Punct},
    {0x0966, 0x096F, CharClass::Digit},    {0x0E31, 0x0E31, CharClass::Mark},
    {0x0E34, 0x0E3A, CharClass::Mark},     {0x0E47, 0x0E4E, CharClass::Mark},
    {0x0E50, 0x0E59, CharClass::Digit},    {0x1680, 0x1680, CharClass::Space},
    {0x1AB0, 0x1AFF, CharClass::Mark},     {0x1DC0, 0x1DFF, CharClass::Mark},
    {0x2000, 0x200B, CharClass::Space},    {0x200C, 0x200D, CharClass::Mark},
    {0x200E, 0x200F, CharClass::Symbol},   {0x2010, 0x2027, CharClass::Punct},
    {0x2028, 0x2029, CharClass::Space},    {0x202A, 0x202E, CharClass::Symbol},
    {0x202F, 0x202F, CharClass::Space},    {0x2030, 0x205E, CharClass::Punct},
    {0x205F, 0x205F, CharClass::Space},    {0x2060, 0x206F, CharClass::Symbol},
    {0x2070, 0x2070, CharClass::Digit},    {0x2074, 0x2079, CharClass::Digit},
    {0x207A, 0x207C, CharClass::Symbol},   {0x207D, 0x207E, CharClass::Punct},
    {0x2080, 0x2089, CharClass::Digit},    {0x208A, 0x208C, CharClass::Symbol},
    {0x208D, 0x208E, CharClass::Punct},    {0x20A0, 0x20CF, CharClass::Symbol},
    {0x20D0, 0x20FF, CharClass::Mark},     {0x2100, 0x214F, CharClass::Symbol},
    {0x2150, 0x218F, CharClass::Digit},    {0x2190, 0x2307, CharClass::Symbol},
    {0x2308, 0x230B, CharClass::Punct},    {0x230C, 0x2328, CharClass::Symbol},
    {0x2329, 0x232A, CharClass::Punct},    {0x232B, 0x245F, CharClass::Symbol},
    {0x2460, 0x24FF, CharClass::Digit},    {0x2500, 0x2767, CharClass::Symbol},
    {0x2768, 0x2775, CharClass::Punct},    {0x2776, 0x2793, CharClass::Digit},
    {0x2794, 0x27C4, CharClass::Symbol},   {0x27C5, 0x27C6, CharClass::Punct},
    {0x27C7, 0x27E5, CharClass::Symbol},   {0x27E6, 0x27EF, CharClass::Punct},
    {0x27F0, 0x2982, CharClass::Symbol},   {0x2983, 0x2998, CharClass::Punct},
    {0x2999, 0x29D7, CharClass::Symbol},   {0x29D8, 0x29DB, CharClass::Punct},
    {0x29DC, 0x29FB, CharClass::Symbol},   {0x29FC, 0x29FD, CharClass::Punct},
    {0x29FE, 0x2BFF, CharClass::Symbol},   {0x2E00, 0x2E7F, CharClass::Punct},
    {0x3000, 0x3000, CharClass::Space},    {0x3001, 0x3003, CharClass::Punct},
    {0x3004, 0x3004, CharClass::Symbol},   {0x3008, 0x3011, CharClass::Punct},
    {0x3012, 0x3013, CharClass::Symbol},   {0x3014, 0x301F, CharClass::Punct},
    {0x3030, 0x3030, CharClass::Punct},    {0x303D, 0x303D, CharClass::Punct},
    {0x3099, 0x309A, CharClass::Mark},     {0x30FB, 0x30FB, CharClass::Punct},
    {0xFE00, 0xFE0F, CharClass::Mark},     {0xFE10, 0xFE19, CharClass::Punct},
    {0xFE20, 0xFE2F, CharClass::Mark},     {0xFE30, 0xFE6B, CharClass::Punct},
    {0xFEFF, 0xFEFF, CharClass::Space},    {0xFF01, 0xFF0F, CharClass::Punct},
    {0xFF10, 0xFF19, CharClass::Digit},    {0xFF1A, 0xFF20, CharClass::Punct},
    {0xFF3B, 0xFF40, CharClass::Punct},    {0xFF5B, 0xFF65, CharClass::Punct},
    {0xFFE0, 0xFFEE, CharClass::Symbol},   {0xFFF9, 0xFFFD, CharClass::Symbol},
    {0x1D400, 0x1D7FF, CharClass::Letter}, {0x1F000, 0x1F3FA, CharClass::Symbol},
    {0x1F3FB, 0x1F3FF, CharClass::Mark},   {0x1F400, 0x1FAFF, CharClass::Symbol},
    {0xE0020, 0xE007F, CharClass::Mark},
};

}  // namespace

CharClass char_class(char32_t c) {
  if (c < 0x80) {
    if (c >= '0' && c <= '9') return CharClass::Digit;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return CharClass::Letter;
    if (c == ' ' || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F)) return CharClass::Space;
    if (c < 0x20 || c == 0x7F) return CharClass::Symbol;
    switch (c) {
      case '$':
      case '+':
      case '<':
      case '=':
      case '>':
      case '^':
      case '`':
      case '|':
      case '~':
        return CharClass::Symbol;
      default:
        return CharClass::Punct;
    }
  }
  // Binary search for the last range starting at or before c.
  size_t lo = 0, hi = sizeof kRanges / sizeof kRanges[0];
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (kRanges[mid].first <= c)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo > 0 && c <= kRanges[lo - 1].last) return kRanges[lo - 1].cls;
  return CharClass::Letter;
}

bool is_white_space(std::string_view s) {
  if (s.empty()) return false;
  for (size_t i = 0; i < s.size();)
    if (char_class(next_code_point(s, i)) != CharClass::Space) return false;
  return true;
}

}  // namespace parlune::detail
