/*
 * Writes the language identifier's tables as a binary image and reads them back in the same order:
 * header numbers, language codes, known characters, then the weight table, zlib-compressed after
 * its unpacked size. Reading checks each field's range as it is read and fails with a message
 * naming the field.
 */
#include <zlib.h>

#include <algorithm>
#include <set>

#include "base/binary_io.h"
#include "langid/langid_tables.h"
#include "parlune/nlp.h"

namespace parlune::detail {
namespace {

bool is_language_code(const std::string& code) {
  // Two or three lower-case ASCII letters.
  return code.size() >= 2 && code.size() <= 3 &&
         std::all_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

}  // namespace

std::string langid_image(const LanguageIdentifier::Tables& tables) {
  BinaryWriter out;
  out.u32(tables.max_order);
  out.u32(tables.bucket_bits);
  out.f32(tables.nats_per_unit);
  out.f32(tables.min_confidence);
  out.strings(tables.languages);
  out.u32s(tables.known_chars);
  out.u64(tables.weights.size());
  // compressBound is zlib's worst-case output size; the buffer is cut to the real size after
  // compressing.
  uLongf packed_size = compressBound(tables.weights.size());
  std::string packed(packed_size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
                reinterpret_cast<const Bytef*>(tables.weights.data()), tables.weights.size(),
                Z_BEST_COMPRESSION) != Z_OK)
    throw Error("The language identifier's table could not be compressed.");
  packed.resize(packed_size);
  out.str(packed);
  return out.image(kLangIdKind, kLangIdFormat);
}

LanguageIdentifier::Tables read_langid_image(std::string image, const std::string& name) {
  BinaryReader in(std::move(image), name, kLangIdKind, kLangIdFormat);
  LanguageIdentifier::Tables t;
  t.max_order = in.u32();
  if (t.max_order < 1 || t.max_order > 8) in.fail("n-gram order out of range");
  t.bucket_bits = in.u32();
  if (t.bucket_bits < 8 || t.bucket_bits > 20) in.fail("table row count out of range");
  t.nats_per_unit = in.f32();
  if (!(t.nats_per_unit > 0 && t.nats_per_unit < 1)) in.fail("weight unit out of range");
  t.min_confidence = in.f32();
  if (!(t.min_confidence >= 0.5f && t.min_confidence <= 1)) in.fail("least confidence out of range");
  t.languages = in.strings();
  if (t.languages.empty() || t.languages.size() > 255) in.fail("language count out of range");
  std::set<std::string> seen;
  for (const std::string& code : t.languages)
    if (!is_language_code(code) || !seen.insert(code).second)
      in.fail("bad or repeated language code");
  t.known_chars = in.u32s();
  // Kept strictly rising because identify looks characters up by binary search.
  for (size_t i = 0; i < t.known_chars.size(); ++i)
    if (t.known_chars[i] > 0x10FFFF || (i > 0 && t.known_chars[i] <= t.known_chars[i - 1]))
      in.fail("known characters out of order");
  const uint64_t table_size = in.u64();
  // One int8 weight per row and language: bucket_bits 16 and 40 languages need 65536 × 40 =
  // 2,621,440 bytes.
  if (table_size != (uint64_t{1} << t.bucket_bits) * t.languages.size() ||
      table_size > kLangIdMaxTable)
    in.fail("weight table size does not fit its rows and languages");
  const std::string packed = in.str();
  // Trailing bytes are refused before the unpacking.
  in.expect_end();
  t.weights.resize(table_size);
  uLongf unpacked = static_cast<uLongf>(table_size);
  // The unpacked length must equal table_size exactly, so a shorter stream is refused too.
  if (uncompress(reinterpret_cast<Bytef*>(t.weights.data()), &unpacked,
                 reinterpret_cast<const Bytef*>(packed.data()), packed.size()) != Z_OK ||
      unpacked != table_size)
    in.fail("weight table cannot be unpacked");
  return t;
}

}  // namespace parlune::detail
