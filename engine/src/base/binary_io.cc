#include "base/binary_io.h"

#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/platform.h"
#include "parlune/nlp.h"

namespace parlune::detail {
namespace {

constexpr std::string_view kMagic = "PRLN";
constexpr size_t kHeaderSize = 4 + 4 + 4 + 8;
constexpr size_t kTrailerSize = 4;

void put_le(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

uint64_t get_le(const char* p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i)
    v |= static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
  return v;
}

uint32_t crc32_of(std::string_view data) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes uInt lengths; feed large buffers in pieces.
  size_t done = 0;
  while (done < data.size()) {
    size_t n = std::min<size_t>(data.size() - done, 1u << 30);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data() + done), static_cast<uInt>(n));
    done += n;
  }
  return static_cast<uint32_t>(crc);
}

}  // namespace

std::string read_model_file(const std::string& path, uint64_t max_size) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(platform::utf8_path(path), ec);
  if (ec || !fs::exists(status))
    throw Error("The model file " + path + " is missing or cannot be read.");
  if (!fs::is_regular_file(status))
    throw Error("The model file " + path + " is not a regular file.");
  const uintmax_t size = fs::file_size(platform::utf8_path(path), ec);
  if (ec) throw Error("The model file " + path + " cannot be read: " + ec.message() + ".");
  if (size > max_size)
    throw Error("The model file " + path + " is too large (" + std::to_string(size) +
                " bytes, at most " + std::to_string(max_size) + ").");
  std::ifstream f(platform::utf8_path(path), std::ios::binary);
  std::string data(static_cast<size_t>(size), '\0');
  // Read in one piece (model files are megabytes; growing a stream buffer copies them).
  if (!f || (size > 0 && !f.read(data.data(), static_cast<std::streamsize>(size))))
    throw Error("The model file " + path + " cannot be read.");
  return data;
}

void BinaryWriter::u8(uint8_t v) { payload_.push_back(static_cast<char>(v)); }
void BinaryWriter::u32(uint32_t v) { put_le(payload_, v, 4); }
void BinaryWriter::u64(uint64_t v) { put_le(payload_, v, 8); }
void BinaryWriter::f32(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  u32(bits);
}
void BinaryWriter::str(std::string_view s) {
  u64(s.size());
  payload_.append(s);
}
void BinaryWriter::strings(const std::vector<std::string>& v) {
  u64(v.size());
  for (const auto& s : v) str(s);
}
void BinaryWriter::floats(const std::vector<float>& v) {
  u64(v.size());
  for (float f : v) f32(f);
}
void BinaryWriter::u32s(const std::vector<uint32_t>& v) {
  u64(v.size());
  for (uint32_t x : v) u32(x);
}

std::string BinaryWriter::image(std::string_view kind, uint32_t version) const {
  std::string out;
  out.reserve(kHeaderSize + payload_.size() + kTrailerSize);
  out.append(kMagic);
  std::string k(kind.substr(0, 4));
  k.resize(4, ' ');
  out.append(k);
  put_le(out, version, 4);
  put_le(out, payload_.size(), 8);
  out.append(payload_);
  put_le(out, crc32_of(payload_), 4);
  return out;
}

void BinaryWriter::save(const std::string& path, std::string_view kind, uint32_t version) const {
  std::ofstream f(platform::utf8_path(path), std::ios::binary | std::ios::trunc);
  std::string img = image(kind, version);
  f.write(img.data(), static_cast<std::streamsize>(img.size()));
  f.close();
  if (!f) throw Error("Could not write the model file " + path + ".");
}

BinaryReader::BinaryReader(const std::string& path, std::string_view kind, uint32_t format)
    : data_(read_model_file(path, kMaxFileSize)), name_(path) {
  check(kind, format, true);
}

BinaryReader::BinaryReader(std::string image, std::string name, std::string_view kind,
                           uint32_t format, bool check_crc)
    : data_(std::move(image)), name_(std::move(name)) {
  check(kind, format, check_crc);
}

void BinaryReader::check(std::string_view kind, uint32_t format, bool check_crc) {
  if (data_.size() < kHeaderSize + kTrailerSize || data_.compare(0, 4, kMagic) != 0)
    fail("it is not a Parlune model file");
  std::string k(kind.substr(0, 4));
  k.resize(4, ' ');
  if (data_.compare(4, 4, k) != 0)
    fail("it holds a '" + data_.substr(4, 4) + "' component, not '" + k + "'");
  const uint32_t version = static_cast<uint32_t>(get_le(data_.data() + 8, 4));
  if (version != format)
    fail("its format version " + std::to_string(version) + " is not the one this engine reads (" +
         std::to_string(format) + ")");
  uint64_t size = get_le(data_.data() + 12, 8);
  if (size != data_.size() - kHeaderSize - kTrailerSize) fail("it is truncated or has extra bytes");
  pos_ = kHeaderSize;
  end_ = kHeaderSize + size;
  uint32_t stored = static_cast<uint32_t>(get_le(data_.data() + end_, 4));
  if (check_crc && stored != crc32_of(std::string_view(data_).substr(pos_, size)))
    fail("its checksum does not match");
}

void BinaryReader::fail(const std::string& what) const {
  throw Error("The model file " + name_ + " is damaged: " + what + ".");
}

const char* BinaryReader::take(size_t n) {
  if (n > end_ - pos_) fail("it ends too early");
  const char* p = data_.data() + pos_;
  pos_ += n;
  return p;
}

uint8_t BinaryReader::u8() { return static_cast<uint8_t>(*take(1)); }
uint32_t BinaryReader::u32() { return static_cast<uint32_t>(get_le(take(4), 4)); }
uint64_t BinaryReader::u64() { return get_le(take(8), 8); }
float BinaryReader::f32() {
  uint32_t bits = u32();
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

size_t BinaryReader::count(size_t min_bytes) {
  uint64_t n = u64();
  if (min_bytes > 0 && n > (end_ - pos_) / min_bytes) fail("a length is out of range");
  return static_cast<size_t>(n);
}

std::string BinaryReader::str() {
  size_t n = count(1);
  return std::string(take(n), n);
}

std::vector<std::string> BinaryReader::strings() {
  size_t n = count(8);
  std::vector<std::string> v;
  v.reserve(n);
  for (size_t i = 0; i < n; ++i) v.push_back(str());
  return v;
}

std::vector<float> BinaryReader::floats() {
  size_t n = count(4);
  std::vector<float> v(n);
  const char* p = take(n * 4);
  for (size_t i = 0; i < n; ++i) {
    uint32_t bits = static_cast<uint32_t>(get_le(p + 4 * i, 4));
    std::memcpy(&v[i], &bits, sizeof(float));
  }
  return v;
}

std::vector<uint32_t> BinaryReader::u32s() {
  size_t n = count(4);
  std::vector<uint32_t> v(n);
  const char* p = take(n * 4);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint32_t>(get_le(p + 4 * i, 4));
  return v;
}

void BinaryReader::expect_end() const {
  if (pos_ != end_) fail("it has unread bytes at the end");
}

}  // namespace parlune::detail
