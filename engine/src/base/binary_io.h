// Versioned, checksummed binary files for model components.
//
// Layout (all integers little-endian):
//   "PRLN" | kind (4 bytes) | format version u32 | payload size u64 | payload | CRC-32 u32
// A file is checked whole (size, checksum, nothing after it) before any field is read,
// and every read is bounds-checked, so a damaged file gives an Error naming it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace parlune::detail {

// Reads the whole model file at `path` (binary or meta.json). Throws Error naming the file
// when it is missing, no regular file, unreadable or larger than `max_size` bytes.
std::string read_model_file(const std::string& path, uint64_t max_size);

class BinaryWriter {
 public:
  void u8(uint8_t v);
  void u32(uint32_t v);
  void u64(uint64_t v);
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void f32(float v);
  void str(std::string_view s);
  void strings(const std::vector<std::string>& v);
  void floats(const std::vector<float>& v);
  void u32s(const std::vector<uint32_t>& v);
  void bytes(std::string_view raw) { payload_.append(raw); }

  // Writes header, payload and checksum to `path`; throws Error on failure.
  void save(const std::string& path, std::string_view kind, uint32_t version) const;
  // The complete file image (for tests and fuzzers).
  std::string image(std::string_view kind, uint32_t version) const;

 private:
  std::string payload_;
};

class BinaryReader {
 public:
  // Reads and checks the file at `path`: its kind must be `kind` and its format version
  // `format`, the one format of that kind this engine reads. Throws Error naming the file
  // otherwise.
  static constexpr uint64_t kMaxFileSize = uint64_t{1} << 30;
  BinaryReader(const std::string& path, std::string_view kind, uint32_t format);
  // Same over a file image already in memory; `name` is used in messages.
  // With check_crc false the checksum is not verified (fuzzing the parsers behind it).
  BinaryReader(std::string image, std::string name, std::string_view kind, uint32_t format,
               bool check_crc = true);

  const std::string& name() const { return name_; }

  uint8_t u8();
  uint32_t u32();
  uint64_t u64();
  int32_t i32() { return static_cast<int32_t>(u32()); }
  float f32();
  std::string str();
  std::vector<std::string> strings();
  std::vector<float> floats();
  std::vector<uint32_t> u32s();
  // A count of elements that will each take at least `min_bytes` of the rest of the
  // payload; throws when the file cannot hold that many.
  size_t count(size_t min_bytes);
  // Throws when unread payload bytes remain.
  void expect_end() const;
  // Frees the file image once everything is read (before building large tables from it);
  // only expect_end() may follow.
  void release_image() { std::string().swap(data_); }
  // Throws an Error "<file> is damaged: <what>".
  [[noreturn]] void fail(const std::string& what) const;

 private:
  void check(std::string_view kind, uint32_t format, bool check_crc);
  const char* take(size_t n);

  std::string data_;
  std::string name_;
  size_t pos_ = 0;
  size_t end_ = 0;
};

}  // namespace parlune::detail
