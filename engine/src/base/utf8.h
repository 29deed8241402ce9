// UTF-8 validation and decoding.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace parlune::detail {

// Byte offset of the first byte that does not start a valid UTF-8 sequence (RFC 3629: no
// overlong forms, no surrogates, nothing above U+10FFFF); no value when `s` is valid.
std::optional<size_t> find_invalid_utf8(std::string_view s);

// Decodes the code point at s[i] and advances i. `s` must be valid UTF-8.
char32_t next_code_point(std::string_view s, size_t& i);

// Number of bytes of the UTF-8 sequence starting with byte `lead` (1 for invalid leads).
inline size_t utf8_length(unsigned char lead) {
  return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

}  // namespace parlune::detail
