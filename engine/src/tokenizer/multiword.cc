#include "tokenizer/multiword.h"

#include <algorithm>

#include "base/binary_io.h"
#include "base/char_class.h"
#include "base/text_features.h"
#include "base/typographic.h"
#include "base/utf8.h"

namespace parlune::detail {
namespace {

// Bytes that typographic apostrophes add to a written token (two of three bytes each).
constexpr size_t kApostropheRoom = 4;
// Occurrences of each reading that make a form ambiguous.
constexpr int kMinReadings = 2;

// A word of a sentence with what the learning needs to know about it.
struct SentenceWord {
  std::string lower;
  bool in_range = false;
  bool space_after = true;
  bool ends_pair = false;  // the second word of a two-word range whose words spell it
};

bool has_apostrophe(std::string_view s) {
  return s.find('\'') != std::string_view::npos ||
         s.find("\xE2\x80\x99") != std::string_view::npos;  // ’
}

// The clitics of learn_multiwords() from the words of every sentence.
std::vector<std::string> clitics_of(const std::vector<std::vector<SentenceWord>>& all) {
  std::map<std::string, std::pair<int, int>> votes;  // in a range, on its own
  for (const auto& words : all) {
    for (size_t i = 1; i < words.size(); ++i) {
      const SentenceWord& w = words[i];
      if (!has_apostrophe(w.lower) || w.lower.size() > kMaxMultiwordBytes) continue;
      if (w.ends_pair)
        ++votes[w.lower].first;
      else if (!w.in_range && !words[i - 1].in_range && !words[i - 1].space_after)
        ++votes[w.lower].second;
    }
  }
  std::vector<std::string> out;
  for (const auto& [clitic, v] : votes)
    if (v.first >= 2 && v.first > v.second) out.push_back(clitic);
  return out;
}

bool fits(const std::string& written, const std::vector<std::string>& words) {
  if (written.empty() || written.size() > kMaxMultiwordBytes || is_white_space(written))
    return false;
  if (words.size() < 2 || words.size() > kMaxMultiwordWords) return false;
  for (const auto& w : words)
    if (w.empty() || w.size() > kMaxMultiwordBytes) return false;
  return true;
}

// The first character of `s` is an upper-case letter.
bool starts_upper(std::string_view s) {
  const std::string_view first = s.substr(0, prefix_bytes(s, 1));
  return lower_utf8(first) != first;
}

bool all_upper(std::string_view s) {
  return char_count(s) > 1 && upper_utf8(s) == s && lower_utf8(s) != s;
}

// The first apostrophe of s as written ("'" when it has none).
std::string first_apostrophe(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i)
    if (size_t n = apostrophe_at(s, i)) return std::string(s.substr(i, n));
  return "'";
}

}  // namespace

LearntMultiwords learn_multiwords(const std::vector<ConlluSentence>& sentences) {
  std::map<std::string, std::map<std::vector<std::string>, int>> ranges;
  std::vector<std::vector<SentenceWord>> all(sentences.size());
  for (size_t s = 0; s < sentences.size(); ++s) {
    const auto& lines = sentences[s].lines;
    size_t range_end = 0;  // index into `lines` after the last word of the current range
    size_t pair_end = 0;   // index into `lines` of the last word of a spelled two-word range
    for (size_t i = 0; i < lines.size(); ++i) {
      const ConlluLine& l = lines[i];
      if (l.kind == ConlluLine::Kind::Word) {
        all[s].push_back({lower_utf8(l.cols[FORM]), i < range_end,
                          !has_no_space_after(l.cols[MISC]), i == pair_end && i > 0});
      } else if (l.kind == ConlluLine::Kind::MultiwordToken) {
        const std::string& id = l.cols[ID];
        const size_t dash = id.find('-');
        const size_t count = std::stoul(id.substr(dash + 1)) - std::stoul(id.substr(0, dash)) + 1;
        std::vector<std::string> words;
        size_t k = i + 1;
        for (; k < lines.size() && words.size() < count; ++k)
          if (lines[k].kind == ConlluLine::Kind::Word)
            words.push_back(lower_utf8(lines[k].cols[FORM]));
        range_end = k;
        std::string written = lower_utf8(l.cols[FORM]);
        if (!fits(written, words)) continue;
        ++ranges[written][words];
        if (words.size() == 2 && words[0] + words[1] == written) pair_end = k - 1;
      }
    }
  }
  // How often each written form stands as plain words: one word, or words without a blank
  // between them, outside any range.
  std::map<std::string, int> plain;
  for (const auto& words : all) {
    for (size_t i = 0; i < words.size(); ++i) {
      std::string joined;
      for (size_t k = i; k < words.size() && k < i + kMaxMultiwordWords; ++k) {
        if (words[k].in_range) break;
        joined += words[k].lower;
        if (joined.size() > kMaxMultiwordBytes) break;
        if (ranges.count(joined)) ++plain[joined];
        if (words[k].space_after) break;
      }
    }
  }
  LearntMultiwords out;
  out.clitics = clitics_of(all);
  for (const auto& [written, expansions] : ranges) {
    int total = 0, best = 0;
    const std::vector<std::string>* words = nullptr;
    for (const auto& [w, n] : expansions) {
      total += n;
      if (n > best) best = n, words = &w;
    }
    auto it = plain.find(written);
    const int as_one = it == plain.end() ? 0 : it->second;
    const bool ambiguous = total >= kMinReadings && as_one >= kMinReadings;
    if (total > as_one || ambiguous) out.tokens.emplace(written, *words);
    if (ambiguous) out.ambiguous.push_back(written);
  }
  std::map<std::string, std::vector<std::string>> usual;
  for (const auto& [written, expansions] : ranges)
    usual[written] =
        std::max_element(expansions.begin(), expansions.end(), [](const auto& a, const auto& b) {
          return a.second < b.second;
        })->first;
  std::unordered_set<std::string> plain_words;
  for (const auto& words : all)
    for (const auto& w : words)
      if (!w.in_range) plain_words.insert(w.lower);
  out.clitic_rules = learn_clitic_rules(usual, plain_words);
  return out;
}

MultiwordTable::MultiwordTable(const MultiwordMap& entries, const std::vector<std::string>& clitics)
    : words_(entries.begin(), entries.end()), clitics_(clitics.begin(), clitics.end()) {
  for (const auto& c : clitics) {
    longest_clitic_ = std::max(longest_clitic_, c.size());
    clitic_edges_.add(c);
  }
  for (const auto& [written, words] : entries) {
    word_edges_.add(written);
    most_pieces_ = std::max(most_pieces_, words.size());
    longest_ = std::max(longest_, written.size());
  }
  // Room for typographic apostrophes, longer than the plain one: a token written with them is
  // also looked up with plain ones.
  longest_clitic_ += kApostropheRoom;
  longest_ += kApostropheRoom;
}

bool MultiwordTable::is_clitic(std::string_view piece, std::string& scratch) const {
  if (piece.size() > longest_clitic_ || !clitic_edges_.may_hold_utf8(piece)) return false;
  lower_utf8(piece, scratch);
  if (clitics_.count(scratch)) return true;
  if (!has_typographic_apostrophe(scratch)) return false;
  std::string plain;
  plain_apostrophes(scratch, plain);
  return clitics_.count(plain) > 0;
}

void push_multiword(std::string_view written, const std::string& lower,
                    const std::vector<std::string>& words, Doc& doc) {
  // Cut points of words that spell the token, where lower-casing kept every length.
  std::vector<size_t> cuts;
  size_t at = 0;
  for (const auto& w : words) {
    if (lower.compare(at, w.size(), w) != 0) break;
    at += w.size();
    cuts.push_back(at);
  }
  bool spelled = cuts.size() == words.size() && at == lower.size() && at == written.size();
  for (size_t c = 0; spelled && c + 1 < cuts.size(); ++c)
    spelled = (static_cast<unsigned char>(written[cuts[c]]) & 0xC0) != 0x80;

  const size_t first = doc.tokens.size();
  const bool upper = !spelled && all_upper(written);
  const bool capital = !spelled && !upper && starts_upper(written);
  size_t from = 0;
  for (size_t k = 0; k < words.size(); ++k) {
    Token token;
    if (spelled)
      token.text.assign(written.substr(from, cuts[k] - from));
    else if (upper)
      token.text = upper_utf8(words[k]);
    else if (capital && k == 0)
      token.text = capitalize_first(words[k]);
    else
      token.text = words[k];
    if (spelled) from = cuts[k];
    doc.tokens.push_back(std::move(token));
    doc.is_space.push_back(0);
  }
  doc.tokens[first].mwt_text.assign(written.data(), written.size());
  doc.tokens[first].mwt_words = static_cast<unsigned>(words.size());
}

bool MultiwordTable::push_words(std::string_view written, Doc& doc, std::string& scratch) const {
  if (written.size() > longest_ || !word_edges_.may_hold_utf8(written)) return false;
  lower_utf8(written, scratch);
  auto it = words_.find(scratch);
  const bool typographic = it == words_.end() && has_typographic_apostrophe(scratch);
  std::string plain;
  if (typographic) {
    plain_apostrophes(scratch, plain);
    it = words_.find(plain);
  }
  if (it == words_.end()) return false;
  if (!typographic) {
    push_multiword(written, scratch, it->second, doc);
    return true;
  }
  // Words that spell the token take its apostrophe, so that they are cut from it.
  const std::string apostrophe = first_apostrophe(written);
  std::vector<std::string> words = it->second;
  for (auto& w : words) {
    std::string respelt;
    for (char c : w) {
      if (c == '\'')
        respelt += apostrophe;
      else
        respelt.push_back(c);
    }
    w = std::move(respelt);
  }
  push_multiword(written, scratch, words, doc);
  return true;
}

}  // namespace parlune::detail
