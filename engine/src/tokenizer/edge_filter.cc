/*
 * Sets and tests the bits of EdgeFilter. `add` marks one bit for the key's (first byte, last byte)
 * pair and one bit for its length under its first byte. The two tests lower-case only the edge
 * bytes before they look.
 */
#include "tokenizer/edge_filter.h"

namespace parlune::detail {
namespace {

// Only A to Z are shifted, so the bytes of a UTF-8 sequence pass unchanged.
unsigned char ascii_lower(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b + 32) : b;
}

}  // namespace

void EdgeFilter::add(std::string_view key) {
  if (key.empty()) return;
  // Pair index from 0 to 65535. For "ab" it is 97*256+98 = 24930, which is bit 34 of word 389.
  const unsigned bit =
      static_cast<unsigned char>(key.front()) * 256u + static_cast<unsigned char>(key.back());
  bits_[bit / 64] |= uint64_t{1} << (bit % 64);
  // All lengths of 63 bytes and more share bit 63.
  lengths_[static_cast<unsigned char>(key.front())] |= uint64_t{1}
                                                       << std::min<size_t>(key.size(), 63);
}

bool EdgeFilter::may_hold_ascii(std::string_view s) const {
  if (s.empty()) return false;
  const unsigned char first = ascii_lower(s.front());
  return has(first, ascii_lower(s.back())) && has_length(first, s.size());
}

bool EdgeFilter::may_hold_utf8(std::string_view s) const {
  if (s.empty()) return false;
  if (static_cast<unsigned char>(s.front()) >= 0x80 || static_cast<unsigned char>(s.back()) >= 0x80)
    return true;
  const unsigned char first = ascii_lower(s.front());
  if (!has(first, ascii_lower(s.back()))) return false;
  // Lower-casing keeps the length of ASCII text only.
  unsigned char all = 0;
  for (char c : s) all |= static_cast<unsigned char>(c);
  return all >= 0x80 || has_length(first, s.size());
}

}  // namespace parlune::detail
