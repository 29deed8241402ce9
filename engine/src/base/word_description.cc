/*
 * Turns each word's form into hashed features, then adds fields that depend on neighbouring words.
 * described_words walks the non-space tokens of a Doc, copies the description from the model's
 * DescriptionCache when the raw form is known and describes the word otherwise. It then runs
 * describe_context over the whole list, and the `described` flag makes later calls return the
 * stored result.
 */
#include "base/word_description.h"

#include <algorithm>

#include "base/component.h"
#include "base/hashing.h"
#include "base/text_features.h"

namespace parlune::detail {

void describe_word(std::string_view form, std::string& lower, std::string& scratch, WordInfo& out) {
  lower_utf8(form, lower);
  // Replaced before any hash, so a lone currency sign gets the lower-case and affix keys of "$";
  // raw keeps the form as written.
  if (std::string_view sign = sign_stand_in(lower); !sign.empty()) lower.assign(sign);
  out.lower = nonzero_key(hash_bytes(lower, 1));
  out.raw = raw_form_key(form);
  word_shape(form, scratch);
  out.shape = hash_bytes(scratch, 3);
  for (size_t k = 0; k < 3; ++k) {
    out.prefix[k] =
        hash_bytes(std::string_view(lower).substr(0, prefix_bytes(lower, k + 1)), 10 + k);
  }
  for (size_t k = 0; k < 5; ++k) {
    // A word shorter than k + 1 characters gives the whole word, so for "ab" suffixes 2 to 5 all
    // hash "ab", each under its own second argument.
    size_t len = suffix_bytes(lower, k + 1);
    out.suffix[k] = hash_bytes(std::string_view(lower).substr(lower.size() - len), 20 + k);
  }
  out.flags = word_flags(form);
}

void describe_context(WordInfo* words, size_t n) {
  constexpr size_t kReach = 3;
  for (size_t i = 0; i < n; ++i) {
    unsigned count = 0;
    size_t from = i >= kReach ? i - kReach : 0, to = std::min(n, i + kReach + 1);
    for (size_t j = from; j < to; ++j) count += j != i && (words[j].flags & kInitialUpper);
    words[i].capitals_near = count;
  }
  static const uint64_t double_quote = nonzero_key(hash_bytes("\"", 2));
  unsigned quotes = 0;
  for (size_t i = 0; i < n; ++i) {
    // Plain '"' tokens alternate 1, 2, 1, 2 through the text, so the first opens and the next
    // closes; other quotation marks get 0.
    words[i].quote = words[i].raw == double_quote ? 1 + (quotes++ % 2) : 0;
  }
}

uint64_t raw_form_key(std::string_view form) { return nonzero_key(hash_bytes(form, 2)); }

DescriptionCache::DescriptionCache(const std::vector<std::string>& forms) {
  std::vector<std::pair<uint64_t, uint32_t>> index;
  std::string lower, scratch;
  info_.resize(forms.size());
  for (size_t i = 0; i < forms.size(); ++i) {
    describe_word(forms[i], lower, scratch, info_[i]);
    index.push_back({info_[i].raw, static_cast<uint32_t>(i)});
  }
  index_ = KeyTable(index);
}

const TextWords& described_words(Doc& doc) {
  TextWords& words = doc.words;
  if (words.described) return words;
  words.where.clear();
  words.info.clear();
  words.where.reserve(doc.tokens.size());
  words.info.reserve(doc.tokens.size());
  std::string lower, scratch;
  for (size_t i = 0; i < doc.tokens.size(); ++i) {
    if (i < doc.is_space.size() && doc.is_space[i]) continue;
    words.where.push_back(i);
    const std::string& form = doc.tokens[i].text;
    const WordInfo* known = doc.descriptions ? doc.descriptions->find(raw_form_key(form)) : nullptr;
    if (known) {
      words.info.push_back(*known);
    } else {
      words.info.emplace_back();
      describe_word(form, lower, scratch, words.info.back());
    }
  }
  // Run over the words only, so white-space tokens take no place in the three-word reach.
  describe_context(words.info.data(), words.info.size());
  words.described = true;
  return words;
}

}  // namespace parlune::detail
