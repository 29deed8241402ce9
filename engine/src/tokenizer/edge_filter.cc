#include "tokenizer/edge_filter.h"

namespace parlune::detail {
namespace {

unsigned char ascii_lower(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b + 32) : b;
}

}  // namespace

void EdgeFilter::add(std::string_view key) {
  if (key.empty()) return;
  const unsigned bit =
      static_cast<unsigned char>(key.front()) * 256u + static_cast<unsigned char>(key.back());
  bits_[bit / 64] |= uint64_t{1} << (bit % 64);
}

bool EdgeFilter::may_hold_ascii(std::string_view s) const {
  return !s.empty() && has(ascii_lower(s.front()), ascii_lower(s.back()));
}

bool EdgeFilter::may_hold_utf8(std::string_view s) const {
  if (s.empty()) return false;
  if (static_cast<unsigned char>(s.front()) >= 0x80 || static_cast<unsigned char>(s.back()) >= 0x80)
    return true;
  return has(ascii_lower(s.front()), ascii_lower(s.back()));
}

}  // namespace parlune::detail
