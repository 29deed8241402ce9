#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <vector>

#include "base/platform.h"
#include "langid/langid_tables.h"
#include "langid/langid_text.h"
#include "parlune/nlp.h"

namespace parlune {
namespace {

// A character seen this often in training is a known one.
constexpr size_t kMinCharCount = 3;
// Training pieces: runs of 8..300 characters of a language's text (lengths spread evenly on a
// log scale, so short pieces are as common as long ones), starting at a word.
constexpr double kShortestPiece = 8, kLongestPiece = 300;
// A language whose share of a piece's softmax lies within this of its target (1 for the
// piece's language, 0 for the others) is left alone: the updates stay sparse and so does
// the table.
constexpr double kLeaveAlone = 0.001;
// Weights beyond this share of the largest ones are clipped when they are packed into bytes.
constexpr double kPackedShare = 0.9995;

using Weights = std::vector<float>;  // [row * languages + language], in nats

// A random piece of `text` (a blank, then words, then a blank).
std::u32string random_piece(const std::u32string& text, std::mt19937& random) {
  const double log_length = std::uniform_real_distribution<double>(
      std::log(kShortestPiece), std::log(kLongestPiece))(random);
  const size_t length = static_cast<size_t>(std::exp(log_length));
  if (text.size() <= length + 2) return text;
  size_t from = std::uniform_int_distribution<size_t>(0, text.size() - length - 1)(random);
  while (from > 0 && text[from - 1] != U' ') --from;
  std::u32string piece = text.substr(from, length);
  if (piece.front() != U' ') piece.insert(piece.begin(), U' ');
  if (piece.back() != U' ') piece.push_back(U' ');
  return piece;
}

// Multinomial logistic regression over hashed features, by stochastic gradient descent on
// random pieces of each language's text (every language equally often).
Weights train_weights(const std::vector<std::u32string>& texts, const LanguageIdTraining& s) {
  const size_t count = texts.size(), rows = size_t{1} << s.bucket_bits;
  Weights w(rows * count, 0.0f);
  std::mt19937 random(12345);
  std::vector<double> score(count), step(count);
  std::vector<uint32_t> piece_rows;
  const size_t total = static_cast<size_t>(s.epochs) * s.pieces_per_language * count;
  size_t done = 0;
  for (int epoch = 0; epoch < s.epochs; ++epoch) {
    for (size_t piece = 0; piece < s.pieces_per_language; ++piece) {
      for (size_t l = 0; l < count; ++l, ++done) {
        if (texts[l].size() < 3) continue;
        piece_rows.clear();
        detail::for_each_feature(random_piece(texts[l], random), s.max_order, [&](uint64_t h) {
          piece_rows.push_back(detail::feature_row(h, s.bucket_bits));
        });
        if (piece_rows.empty()) continue;
        std::fill(score.begin(), score.end(), 0.0);
        for (uint32_t r : piece_rows) {
          const float* row = &w[size_t{r} * count];
          for (size_t k = 0; k < count; ++k) score[k] += row[k];
        }
        const double top = *std::max_element(score.begin(), score.end());
        double sum = 0;
        for (size_t k = 0; k < count; ++k) sum += score[k] = std::exp(score[k] - top);
        // The step per feature shrinks with the piece's length and over the training.
        const double rate = s.learning_rate * (1.0 - double(done) / total) /
                            std::sqrt(double(piece_rows.size()));
        bool any = false;
        for (size_t k = 0; k < count; ++k) {
          const double gradient = score[k] / sum - (k == l ? 1.0 : 0.0);
          step[k] = std::abs(gradient) > kLeaveAlone ? -rate * gradient : 0.0;
          any = any || step[k] != 0;
        }
        if (!any) continue;
        for (uint32_t r : piece_rows) {
          float* row = &w[size_t{r} * count];
          for (size_t k = 0; k < count; ++k) row[k] += static_cast<float>(step[k]);
        }
      }
    }
  }
  return w;
}

}  // namespace

void train_language_identifier(const std::vector<std::pair<std::string, std::string>>& texts,
                               const LanguageIdTraining& settings, const std::string& path) {
  if (!(settings.min_confidence >= 0.5 && settings.min_confidence <= 1))
    throw Error("The language identifier's least confidence must lie between 0.5 and 1.");
  if (settings.max_order < 1 || settings.max_order > 8 || settings.bucket_bits < 8 ||
      settings.bucket_bits > 20)
    throw Error("The language identifier's n-gram order or table size is out of range.");
  if (settings.epochs < 1 || settings.epochs > 100 || settings.pieces_per_language < 1 ||
      !(settings.learning_rate > 0 && settings.learning_rate <= 10))
    throw Error("The language identifier's rounds, pieces or learning rate are out of range.");
  LanguageIdentifier::Tables t;
  t.max_order = settings.max_order;
  t.bucket_bits = settings.bucket_bits;
  t.min_confidence = static_cast<float>(settings.min_confidence);
  std::map<std::string, size_t> index;
  for (const auto& text : texts)
    if (index.emplace(text.first, t.languages.size()).second) t.languages.push_back(text.first);
  const size_t count = t.languages.size();
  if (count == 0) throw Error("The language identifier needs the text of a language.");

  std::vector<std::u32string> read(count);
  std::map<char32_t, size_t> char_counts;
  for (const auto& [code, text] : texts) {
    std::u32string& chars = read[index.at(code)];
    if (chars.size() >= settings.max_chars) continue;
    detail::LangIdText piece;
    if (!detail::read_langid_text(text, settings.max_chars - chars.size(), piece))
      throw Error("The training text of " + code + " is not valid UTF-8.");
    chars += piece.chars;
  }
  for (const std::u32string& chars : read)
    for (char32_t c : chars)
      if (c != U' ') ++char_counts[c];
  for (const auto& [c, n] : char_counts)
    if (n >= kMinCharCount) t.known_chars.push_back(static_cast<uint32_t>(c));

  const Weights w = train_weights(read, settings);

  // Weights as signed bytes: the largest (but a few outliers) at +-127.
  std::vector<float> sizes;
  for (float v : w)
    if (v != 0) sizes.push_back(std::abs(v));
  float largest = 1e-3f;
  if (!sizes.empty()) {
    const size_t at = std::min(sizes.size() - 1, static_cast<size_t>(kPackedShare * sizes.size()));
    std::nth_element(sizes.begin(), sizes.begin() + at, sizes.end());
    largest = std::max(largest, sizes[at]);
  }
  t.nats_per_unit = std::min(0.999f, largest / 127);
  t.weights.resize(w.size());
  for (size_t i = 0; i < w.size(); ++i)
    t.weights[i] = static_cast<int8_t>(
        std::lround(std::clamp(w[i] / t.nats_per_unit, -127.0f, 127.0f)));

  const std::string image = detail::langid_image(t);
  std::ofstream out(platform::utf8_path(path), std::ios::binary | std::ios::trunc);
  if (!out.write(image.data(), static_cast<std::streamsize>(image.size())) || !out.flush())
    throw Error("The language identifier could not be written to " + path + ".");
}

}  // namespace parlune
