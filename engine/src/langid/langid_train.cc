#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <random>

#include "langid/langid_tables.h"
#include "langid/langid_text.h"
#include "parlune/nlp.h"

namespace parlune {
namespace {

// Added to every count: an n-gram never seen costs what half a sighting would.
constexpr double kSmoothing = 0.5;
// A character seen this often in training is a known one.
constexpr size_t kMinCharCount = 3;
// Correction rounds: pieces of training text of 15..120 characters per language and round;
// a piece whose best other language comes within kMargin nats (tempered) of its own
// moves the costs of its n-grams by kStep nats, down for its language and up for the other.
constexpr int kRounds = 4;
constexpr size_t kPiecesPerRound = 4000;
constexpr double kMargin = 3.0;
constexpr double kStep = 0.05;

using Weights = std::vector<float>;  // [row * languages + language], in nats

// The n-gram rows of `chars`.
std::vector<uint32_t> rows_of(const std::u32string& chars, int order, int bits) {
  std::vector<uint32_t> rows;
  detail::for_each_ngram(chars, order, [&](uint64_t h) { rows.push_back(detail::ngram_row(h, bits)); });
  return rows;
}

// Naive Bayes costs -log P(row | language) from the n-gram counts of each language's text.
Weights bayes_costs(const std::vector<std::u32string>& texts, int order, int bits) {
  const size_t count = texts.size(), rows = size_t{1} << bits;
  std::vector<uint32_t> counts(rows * count, 0);
  std::vector<double> totals(count, 0);
  for (size_t l = 0; l < count; ++l)
    for (uint32_t r : rows_of(texts[l], order, bits)) ++counts[size_t{r} * count + l], ++totals[l];
  Weights w(rows * count);
  for (size_t r = 0; r < rows; ++r)
    for (size_t l = 0; l < count; ++l)
      w[r * count + l] = static_cast<float>(
          -std::log((counts[r * count + l] + kSmoothing) / (totals[l] + kSmoothing * rows)));
  return w;
}

// Moves the costs so that short pieces of each language's text score their own language
// clearly best (a perceptron with a margin over the Bayes costs).
void correct_costs(const std::vector<std::u32string>& texts, int order, int bits, Weights& w) {
  const size_t count = texts.size();
  std::mt19937 random(12345);
  std::vector<double> score(count);
  for (int round = 0; round < kRounds; ++round) {
    for (size_t piece = 0; piece < kPiecesPerRound; ++piece) {
      for (size_t l = 0; l < count; ++l) {
        const std::u32string& text = texts[l];
        const size_t length = std::uniform_int_distribution<size_t>(15, 120)(random);
        if (text.size() <= length + 2) continue;
        size_t from = std::uniform_int_distribution<size_t>(0, text.size() - length - 1)(random);
        std::u32string cut = U" " + text.substr(from, length) + U" ";
        const std::vector<uint32_t> rows = rows_of(cut, order, bits);
        std::fill(score.begin(), score.end(), 0.0);
        for (uint32_t r : rows)
          for (size_t k = 0; k < count; ++k) score[k] += w[size_t{r} * count + k];
        size_t rival = l == 0 ? 1 : 0;
        for (size_t k = 0; k < count; ++k)
          if (k != l && score[k] < score[rival]) rival = k;
        if (count < 2 || score[rival] - score[l] >= kMargin * order) continue;
        for (uint32_t r : rows) {
          w[size_t{r} * count + l] -= kStep;
          w[size_t{r} * count + rival] += kStep;
        }
      }
    }
  }
}

}  // namespace

void train_language_identifier(const std::vector<std::pair<std::string, std::string>>& texts,
                               const LanguageIdTraining& settings, const std::string& path) {
  if (!(settings.min_confidence >= 0.5 && settings.min_confidence <= 1))
    throw Error("The language identifier's least confidence must lie between 0.5 and 1.");
  if (settings.max_order < 1 || settings.max_order > 8 || settings.bucket_bits < 8 ||
      settings.bucket_bits > 20)
    throw Error("The language identifier's n-gram order or table size is out of range.");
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

  Weights w = bayes_costs(read, settings.max_order, settings.bucket_bits);
  if (settings.correct) correct_costs(read, settings.max_order, settings.bucket_bits, w);

  // Costs in units that put the cheapest at 0 and the dearest at 255.
  const auto [low, high] = std::minmax_element(w.begin(), w.end());
  t.nats_per_unit = std::max(1e-3f, (*high - *low) / 255);
  t.costs.resize(w.size());
  for (size_t i = 0; i < w.size(); ++i)
    t.costs[i] = static_cast<uint8_t>(std::lround(std::clamp((w[i] - *low) / t.nats_per_unit, 0.0f, 255.0f)));

  const std::string image = detail::langid_image(t);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out.write(image.data(), static_cast<std::streamsize>(image.size())) || !out.flush())
    throw Error("The language identifier could not be written to " + path + ".");
}

}  // namespace parlune
