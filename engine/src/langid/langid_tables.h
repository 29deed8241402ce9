// The tables of a language identifier and its file.
//
// File kind "LGID", format 2 (base/binary_io.h framing). Payload:
//   u32 max_order (1..8) | u32 bucket_bits (8..20) | f32 nats per weight unit (0..1)
//   f32 least confidence of a placed text (0.5..1)
//   strings languages (1..255 codes of 2..3 lower-case ASCII letters, each once)
//   u32s known characters (ascending, each once)
//   u64 size of the weight table (= 2^bucket_bits x languages, at most 16 MiB)
//   str the weight table compressed with zlib: one row of one signed byte per language for
//       each feature row (character n-grams of 1..max_order and whole words, hashed); a
//       text's score for a language is the sum of its features' weights, in weight units.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "parlune/langid.h"

namespace parlune {

struct LanguageIdentifier::Tables {
  uint32_t max_order = 0;
  uint32_t bucket_bits = 0;
  float nats_per_unit = 0;
  float min_confidence = 0;
  std::vector<std::string> languages;
  std::vector<uint32_t> known_chars;  // ascending
  std::vector<int8_t> weights;        // row-major: [row * languages.size() + language]
};

namespace detail {

inline constexpr const char* kLangIdKind = "LGID";
inline constexpr uint32_t kLangIdFormat = 2;
inline constexpr uint64_t kLangIdMaxFileSize = uint64_t{16} << 20;
inline constexpr uint64_t kLangIdMaxTable = uint64_t{16} << 20;

// The file image of `tables`.
std::string langid_image(const LanguageIdentifier::Tables& tables);
// The tables of a file image; throws Error naming `name` when the image is not a sound
// identifier file.
LanguageIdentifier::Tables read_langid_image(std::string image, const std::string& name);

}  // namespace detail
}  // namespace parlune
