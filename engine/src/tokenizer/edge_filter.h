// A quick test before a table lookup: which (first byte, last byte) pairs and which lengths
// after each first byte the table's keys have. Most strings are ruled out without
// lower-casing or hashing them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace parlune::detail {

class EdgeFilter {
 public:
  // `key` is non-empty and already lower-cased.
  void add(std::string_view key);
  // False only when `s`, lower-cased by ASCII rules, cannot be a key.
  bool may_hold_ascii(std::string_view s) const;
  // False only when `s`, lower-cased by full Unicode rules, cannot be a key: an edge byte
  // outside ASCII may lower-case to anything and lets `s` pass.
  bool may_hold_utf8(std::string_view s) const;

 private:
  bool has(unsigned char first, unsigned char last) const {
    const unsigned bit = first * 256u + last;
    return (bits_[bit / 64] >> (bit % 64)) & 1;
  }
  bool has_length(unsigned char first, size_t length) const {
    return (lengths_[first] >> std::min<size_t>(length, 63)) & 1;
  }
  std::vector<uint64_t> bits_ = std::vector<uint64_t>(256 * 256 / 64);
  std::vector<uint64_t> lengths_ = std::vector<uint64_t>(256);  // bit min(length, 63)
};

}  // namespace parlune::detail
