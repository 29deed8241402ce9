/*
 * Builds and serialises KeyTable, a linear-probing table whose slots hold a key and a value, with
 * key 0 marking an empty slot. read checks the stored pairs and passes them to build, which sizes
 * the table and inserts them; write emits the same sorted format that read expects.
 */
#include "base/key_table.h"

#include <algorithm>

namespace parlune::detail {

void KeyTable::build(std::vector<std::pair<uint64_t, uint32_t>> pairs) {
  // Tables read from files come sorted: checking is much cheaper than sorting again.
  if (!std::is_sorted(pairs.begin(), pairs.end())) std::sort(pairs.begin(), pairs.end());
  // Pairs are sorted by key and then by value, so keeping the first of equal keys keeps the lowest
  // value.
  pairs.erase(std::unique(pairs.begin(), pairs.end(),
                          [](const auto& a, const auto& b) { return a.first == b.first; }),
              pairs.end());
  size_ = pairs.size();
  size_t size = 16;
  while (size * 7 < size_ * 10) size *= 2;  // load factor at most 0.7
  slots_.assign(size, Slot{0, 0});
  size_t mask = size - 1;
  for (const auto& p : pairs) {
    // The home slot is given by the key's low bits.
    size_t s = p.first & mask;
    while (slots_[s].key != 0) s = (s + 1) & mask;
    slots_[s] = Slot{p.first, p.second};
  }
}

void KeyTable::write(BinaryWriter& out) const {
  std::vector<std::pair<uint64_t, uint32_t>> pairs;
  for (const Slot& slot : slots_) {
    if (slot.key != 0)
      pairs.push_back({uint64_t{slot.key}, uint32_t{slot.value}});  // copies: packed
  }
  std::sort(pairs.begin(), pairs.end());
  // Writes the count, then 12 bytes per entry, matching count(12) in read.
  out.u64(pairs.size());
  for (const auto& p : pairs) {
    out.u64(p.first);
    out.u32(p.second);
  }
}

KeyTable KeyTable::read(BinaryReader& in, uint32_t value_limit) {
  size_t n = in.count(12);
  std::vector<std::pair<uint64_t, uint32_t>> pairs(n);
  for (size_t i = 0; i < n; ++i) {
    pairs[i].first = in.u64();
    pairs[i].second = in.u32();
    // Strictly increasing keys rule out duplicates, and 0 is rejected because it is the empty
    // marker.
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
