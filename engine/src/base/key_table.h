// An immutable hash table from 64-bit keys to 32-bit values (open addressing).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "base/binary_io.h"

namespace parlune::detail {

class KeyTable {
 public:
  static constexpr uint32_t kMissing = 0xffffffffu;

  KeyTable() { build({}); }
  // `pairs`: keys must be non-zero; of equal keys the one with the lowest value is kept.
  explicit KeyTable(const std::vector<std::pair<uint64_t, uint32_t>>& pairs) { build(pairs); }

  uint32_t find(uint64_t key) const {
    size_t mask = slots_.size() - 1;
    for (size_t s = key & mask;; s = (s + 1) & mask) {
      if (slots_[s].key == key) return slots_[s].value;
      if (slots_[s].key == 0) return kMissing;
    }
  }
  size_t size() const { return size_; }

  void write(BinaryWriter& out) const;
  // Every value must be below `value_limit`; keys must be sorted, unique and non-zero.
  static KeyTable read(BinaryReader& in, uint32_t value_limit);

 private:
  void build(std::vector<std::pair<uint64_t, uint32_t>> pairs);

  size_t size_ = 0;
  // 12 bytes, not 16: the tables are large and looked up at random.
  struct __attribute__((packed)) Slot {
    uint64_t key;
    uint32_t value;
  };
  std::vector<Slot> slots_;  // power-of-two size, key 0 = empty
};

}  // namespace parlune::detail
