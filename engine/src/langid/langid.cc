#include "parlune/langid.h"

#include <algorithm>
#include <cmath>

#include "base/binary_io.h"
#include "langid/langid_tables.h"
#include "langid/langid_text.h"

namespace parlune {
namespace {

using detail::LangIdText;

constexpr size_t kMaxChars = 20000;
// Fewer letters than this is too short to tell.
constexpr size_t kMinLetters = 12;
// In prose at least half the characters of the words read are letters, and fewer than one
// word in five (or than three words) is one of program code, an address or markup.
constexpr double kMinLetterShare = 0.5;
constexpr double kMaxCodeWordShare = 0.2;
constexpr size_t kMinCodeWords = 3;
// At least this share of the letters are characters seen in training.
constexpr double kMinKnownShare = 0.9;

LanguageGuess unplaced(const char* reason) {
  LanguageGuess guess;
  guess.reason = reason;
  return guess;
}

}  // namespace

LanguageIdentifier::LanguageIdentifier(std::unique_ptr<Tables> tables)
    : tables_(std::move(tables)) {}
LanguageIdentifier::~LanguageIdentifier() = default;

std::shared_ptr<const LanguageIdentifier> LanguageIdentifier::load(const std::string& path) {
  return from_image(detail::read_model_file(path, detail::kLangIdMaxFileSize), path);
}

std::shared_ptr<const LanguageIdentifier> LanguageIdentifier::from_image(std::string image,
                                                                        const std::string& name) {
  return std::make_shared<const LanguageIdentifier>(
      std::make_unique<Tables>(detail::read_langid_image(std::move(image), name)));
}

const std::vector<std::string>& LanguageIdentifier::languages() const {
  return tables_->languages;
}

size_t LanguageIdentifier::memory_size() const {
  return tables_->weights.size() + tables_->known_chars.size() * sizeof(uint32_t);
}

LanguageGuess LanguageIdentifier::identify(std::string_view text) const {
  const Tables& t = *tables_;
  LangIdText read;
  if (!detail::read_langid_text(text, kMaxChars, read)) return unplaced("not text");
  if (read.letters < kMinLetterShare * read.visible ||
      (read.code_words >= kMinCodeWords && read.code_words >= kMaxCodeWordShare * read.words))
    return unplaced("not text");
  if (read.letters < kMinLetters) return unplaced("too short");
  size_t known = 0, characters = 0;
  for (char32_t c : read.chars) {
    if (c == U' ') continue;
    ++characters;
    if (std::binary_search(t.known_chars.begin(), t.known_chars.end(), c)) ++known;
  }
  if (known < kMinKnownShare * characters) return unplaced("unknown script");

  const size_t count = t.languages.size();
  std::vector<int32_t> score(count, 0);
  detail::for_each_feature(read.chars, static_cast<int>(t.max_order), [&](uint64_t hash) {
    const int8_t* row = &t.weights[size_t{detail::feature_row(hash, t.bucket_bits)} * count];
    for (size_t l = 0; l < count; ++l) score[l] += row[l];
  });
  const size_t best = std::max_element(score.begin(), score.end()) - score.begin();
  // The confidence is the best language's share of exp(score) (the training's softmax).
  double total = 0;
  size_t second = count;
  for (size_t l = 0; l < count; ++l) {
    total += std::exp(double(t.nats_per_unit) * (double(score[l]) - double(score[best])));
    if (l != best && (second == count || score[l] > score[second])) second = l;
  }
  LanguageGuess guess;
  guess.confidence = 1.0 / total;
  guess.best = t.languages[best];
  if (second < count) guess.second = t.languages[second];
  if (guess.confidence < t.min_confidence) {
    guess.reason = "unclear";
    return guess;
  }
  guess.language = t.languages[best];
  return guess;
}

}  // namespace parlune
