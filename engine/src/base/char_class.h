// Coarse Unicode character classes for the tokenizer.
#pragma once

#include <string_view>

namespace parlune::detail {

enum class CharClass {
  Letter,  // letters of any script (and characters not known to be anything else)
  Digit,   // ASCII digits and other decimal digits
  Space,   // Unicode white space
  Mark,    // joins the previous character: combining marks, variation selectors, ZWJ,
           // emoji skin-tone modifiers
  Punct,   // punctuation
  Symbol,  // symbols, currency signs, emoji
};

CharClass char_class(char32_t c);

inline bool is_alnum_class(CharClass k) { return k == CharClass::Letter || k == CharClass::Digit; }

// True when `s` (valid UTF-8) is non-empty and all white space.
bool is_white_space(std::string_view s);

}  // namespace parlune::detail
