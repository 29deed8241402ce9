/*
 * Stores quantised per-feature class weights in an open-addressing table and adds them to class
 * scores. Construction and read() both fill slots_ with runs of entries_, then make_dense_rows()
 * copies the runs of features with many classes into dense_ rows and repoints their slots.
 * add_some() looks keys up in batches and sends dense rows to add_rows, which picks an AVX2 or
 * plain copy of the same loop once per process. write() turns dense rows back into pairs, so a
 * file never records which features were dense.
 */
#include "learn/sparse_weights.h"

#include <algorithm>

namespace parlune::detail {
namespace {

// Forced inline so each caller below gets its own compiled copy; the copy built for AVX2 may use
// wider vector instructions.
__attribute__((always_inline)) inline void add_rows_to(const int16_t* const* rows, size_t n,
                                                       uint32_t classes, int32_t* scores) {
  for (size_t r = 0; r < n; ++r) {
    const int16_t* row = rows[r];
    for (uint32_t c = 0; c < classes; ++c) scores[c] += row[c];
  }
}

__attribute__((target("avx2"))) void add_rows_avx2(const int16_t* const* rows, size_t n,
                                                   uint32_t classes, int32_t* scores) {
  add_rows_to(rows, n, classes, scores);
}

void add_rows_plain(const int16_t* const* rows, size_t n, uint32_t classes, int32_t* scores) {
  add_rows_to(rows, n, classes, scores);
}

}  // namespace

// Built for AVX2 as well, chosen where the CPU has it (integer sums: the same result either way).
void add_rows(const int16_t* const* rows, size_t n, uint32_t classes, int32_t* scores) {
  // The CPU is checked once, at the first call.
  static const bool avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  (avx2 ? add_rows_avx2 : add_rows_plain)(rows, n, classes, scores);
}

SparseWeights::SparseWeights(uint32_t classes, const std::vector<uint64_t>& keys,
                             const std::vector<uint32_t>& ends, std::vector<Entry> entries)
    : classes_(classes), entries_(std::move(entries)) {
  // make_dense_rows reads the slots' entry runs, so build_table must come first.
  build_table(keys, ends);
  make_dense_rows();
}

void SparseWeights::build_table(const std::vector<uint64_t>& keys,
                                const std::vector<uint32_t>& ends) {
  features_ = keys.size();
  slots_.assign(table_size(keys.size()), Slot{});
  size_t mask = slots_.size() - 1;
  uint32_t begin = 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    // Linear probing from the key's low bits. Ends are cumulative, so each run starts where the
    // previous key's ended.
    size_t s = keys[i] & mask;
    while (slots_[s].key != 0) s = (s + 1) & mask;
    slots_[s] = Slot{keys[i], begin, ends[i]};
    begin = ends[i];
  }
}

size_t SparseWeights::table_size(size_t features) {
  size_t size = 16;
  while (size * 7 < features * 10) size *= 2;  // load factor at most 0.7
  return size;
}

void SparseWeights::make_dense_rows() {
  size_t rows = 0;
  // is_dense means 6 × weights ≥ classes; with 60 classes, a feature needs at least 10 weights.
  for (const Slot& slot : slots_) rows += slot.key != 0 && is_dense(slot.end - slot.begin);
  dense_.assign(rows * classes_, 0);
  // The runs of dense features stay unused in entries_: moving the rest would need a
  // second copy of them while loading.
  size_t row = 0;
  for (Slot& slot : slots_) {
    if (slot.key == 0 || !is_dense(slot.end - slot.begin)) continue;
    int16_t* out = &dense_[row * classes_];
    // Adding into a zeroed row writes each class's weight at its index; classes with no pair stay
    // 0.
    for (uint32_t e = slot.begin; e < slot.end; ++e) out[entries_[e].cls] += entries_[e].weight;
    // From here on the slot's begin is an offset into dense_, and kDense in end marks that.
    slot.begin = static_cast<uint32_t>(row++ * classes_);
    slot.end = kDense;
  }
}

void SparseWeights::add(const uint64_t* keys, size_t n, int32_t* scores) const {
  add_some(keys, n, nullptr, nullptr, scores);
}

void SparseWeights::add_some(const uint64_t* keys, size_t n, const uint32_t* first,
                             const uint32_t* last, int32_t* scores) const {
  const size_t mask = slots_.size() - 1;
  // Prefetching every slot before any probing lets the cache misses overlap.
  for (size_t i = 0; i < n; ++i) __builtin_prefetch(&slots_[keys[i] & mask]);
  constexpr size_t kBatch = 64;
  const int16_t* rows[kBatch];
  const Slot* runs[kBatch];
  for (size_t done = 0; done < n; done += kBatch) {
    // Batches of 64 bound the stack arrays `rows` and `runs`.
    size_t m = std::min(kBatch, n - done), dense = 0, sparse = 0;
    for (size_t i = 0; i < m; ++i) {
      uint64_t key = keys[done + i];
      for (size_t s = key & mask;; s = (s + 1) & mask) {
        const Slot& slot = slots_[s];
        if (slot.key == key) {
          if (slot.end == kDense) {
            rows[dense] = &dense_[slot.begin];
            if (!first) {
              // Every 32 int16 values is 64 bytes. Whole rows are prefetched only when all classes
              // will be read.
              for (uint32_t c = 0; c < classes_; c += 32) __builtin_prefetch(rows[dense] + c);
            }
            ++dense;
          } else {
            __builtin_prefetch(&entries_[slot.begin]);
            runs[sparse++] = &slot;
          }
          break;
        }
        // An empty slot ends the probe, so an unknown key adds nothing.
        if (slot.key == 0) break;
      }
    }
    if (first) {
      for (size_t r = 0; r < dense; ++r) {
        // Only the listed classes of dense rows are added. Sparse runs below add every entry,
        // which is why other scores may change.
        for (const uint32_t* c = first; c < last; ++c) scores[*c] += rows[r][*c];
      }
    } else {
      add_rows(rows, dense, classes_, scores);
    }
    for (size_t f = 0; f < sparse; ++f) {
      for (uint32_t e = runs[f]->begin; e < runs[f]->end; ++e)
        scores[entries_[e].cls] += entries_[e].weight;
    }
  }
}

void SparseWeights::write(BinaryWriter& out) const {
  std::vector<Slot> used;
  for (const Slot& slot : slots_) {
    if (slot.key != 0) used.push_back(slot);
  }
  // read() rejects keys out of increasing order.
  std::sort(used.begin(), used.end(), [](const Slot& a, const Slot& b) { return a.key < b.key; });
  // The file holds every feature's pairs in class order, dense rows included.
  std::vector<Entry> entries;
  std::vector<uint32_t> ends;
  for (const Slot& slot : used) {
    if (slot.end == kDense) {
      for (uint32_t c = 0; c < classes_; ++c) {
        // Zero weights in a dense row are not written as pairs.
        if (int16_t w = dense_[slot.begin + c]) entries.push_back({static_cast<uint16_t>(c), w});
      }
    } else {
      entries.insert(entries.end(), entries_.begin() + slot.begin, entries_.begin() + slot.end);
    }
    ends.push_back(static_cast<uint32_t>(entries.size()));
  }
  out.u32(classes_);
  out.u64(used.size());
  for (size_t i = 0; i < used.size(); ++i) {
    out.u64(used[i].key);
    out.u32(ends[i]);
  }
  out.u64(entries.size());
  // Class in the low 16 bits, the weight's bit pattern in the high 16: class 3 with weight -1
  // packs to 0xFFFF0003.
  for (const Entry& e : entries)
    out.u32(e.cls | static_cast<uint32_t>(static_cast<uint16_t>(e.weight)) << 16);
}

SparseWeights SparseWeights::read(BinaryReader& in, uint32_t classes) {
  if (in.u32() != classes) in.fail("the weight table does not match the label list");
  SparseWeights w;
  w.classes_ = classes;
  // 12 and 4 are the byte sizes of one key record (u64 + u32) and one packed entry.
  size_t n = in.count(12);
  w.slots_.assign(table_size(n), Slot{});
  size_t mask = w.slots_.size() - 1;
  uint64_t previous = 0;
  uint32_t begin = 0;
  for (size_t i = 0; i < n; ++i) {
    uint64_t key = in.u64();
    uint32_t end = in.u32();
    // `previous` starts at 0, so key 0, the empty-slot marker, is rejected. Strictly rising keys
    // also rule out duplicates.
    if (key <= previous) in.fail("the feature keys are not in order");
    // Each run must be non-empty, and kDense is reserved for dense rows.
    if (end <= begin || end == kDense) in.fail("the weight runs are not in order");
    size_t s = key & mask;
    while (w.slots_[s].key != 0) s = (s + 1) & mask;
    w.slots_[s] = Slot{key, begin, end};
    previous = key;
    begin = end;
  }
  w.features_ = n;
  size_t m = in.count(4);
  // The last run must end exactly at the number of entries.
  if (begin != m) in.fail("the weight runs do not match the weights");
  w.entries_.resize(m);
  for (size_t i = 0; i < m; ++i) {
    // The high 16 bits are read back as a signed 16-bit weight.
    uint32_t v = in.u32();
    uint32_t cls = v & 0xffff;
    if (cls >= classes) in.fail("a weight names a label out of range");
    w.entries_[i] =
        Entry{static_cast<uint16_t>(cls), static_cast<int16_t>(static_cast<uint16_t>(v >> 16))};
  }
  // The file holds only pairs, so dense rows are rebuilt on every load.
  w.make_dense_rows();
  return w;
}

}  // namespace parlune::detail
