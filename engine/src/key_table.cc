/*
 * Keeps key-value pairs in an open-addressing hash table, stored on disk as the sorted pairs from
 * which read rebuilds it.
 */
#include "key_table.h"

#include <algorithm>

namespace parlune::detail {

void KeyTable::build(std::vector<std::pair<uint64_t, uint32_t>> pairs) {
  std::sort(pairs.begin(), pairs.end());
  pairs_ = std::move(pairs);
  // The slot count is a power of two, at least 16 and at least twice the pairs: 20 pairs give 64.
  // Key 0 marks an empty slot, so keys must be nonzero.
  size_t size = 16;
  while (size < pairs_.size() * 2) size *= 2;
  slots_.assign(size, {0, 0});
  size_t mask = size - 1;
  for (const auto& p : pairs_) {
    size_t s = p.first & mask;
    while (slots_[s].first != 0) s = (s + 1) & mask;
    slots_[s] = p;
  }
}

void KeyTable::write(BinaryWriter& out) const {
  out.u64(pairs_.size());
  for (const auto& p : pairs_) {
    out.u64(p.first);
    out.u32(p.second);
  }
}

KeyTable KeyTable::read(BinaryReader& in, uint32_t value_limit) {
  // 12 is the byte size of one entry: a u64 key and a u32 value.
  size_t n = in.count(12);
  std::vector<std::pair<uint64_t, uint32_t>> pairs(n);
  for (size_t i = 0; i < n; ++i) {
    pairs[i].first = in.u64();
    pairs[i].second = in.u32();
    // Strictly rising keys, as write emits them after build's sort, also refuse repeated keys.
    if (pairs[i].first == 0 || (i > 0 && pairs[i].first <= pairs[i - 1].first)) {
      in.fail("a lookup table is not in order");
    }
    if (pairs[i].second >= value_limit) in.fail("a lookup table entry is out of range");
  }
  KeyTable table;
  table.build(std::move(pairs));
  return table;
}

}  // namespace parlune::detail
