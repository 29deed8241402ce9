#include "senter/senter.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <iterator>
#include <random>

#include "base/char_class.h"
#include "base/hashing.h"
#include "base/text_features.h"
#include "base/utf8.h"
#include "learn/perceptron.h"
#include "tokenizer/common_abbreviations.h"

namespace parlune::detail {
namespace {

constexpr int kEpochs = 6;
constexpr double kMinShare = 0.001;
constexpr uint32_t kSeed = 20261217;
constexpr size_t kBlockSentences = 10;
constexpr size_t kMaxAbbreviations = 20000;
constexpr size_t kMaxAbbreviationBytes = 64;
constexpr size_t kGreetingWords = 3;  // "Hi Vince ,"
constexpr double kDevNoise = 0.25;    // dev sentence F1 points

// 'X' for a capital letter, 'x' for any other; `letter` holds one letter.
char letter_case(std::string_view letter) {
  if (letter.size() == 1) return letter[0] >= 'A' && letter[0] <= 'Z' ? 'X' : 'x';
  std::string lower;
  lower_utf8(letter, lower);
  return lower != letter ? 'X' : 'x';
}

// What a token looks like at a possible boundary: its first character's class and case.
char kind_of(std::string_view text) {
  if (text.empty()) return '-';
  const char first = text[0];
  if (first >= 'a' && first <= 'z') return 'x';
  if (first >= 'A' && first <= 'Z') return 'X';
  if (first >= '0' && first <= '9') return 'd';
  size_t i = 0;
  const char32_t c = next_code_point(text, i);
  switch (char_class(c)) {
    case CharClass::Digit:
      return 'd';
    case CharClass::Punct:
      return 'p';
    case CharClass::Symbol:
      return 's';
    case CharClass::Letter:
      return letter_case(text.substr(0, i));
    default:
      return '-';
  }
}

bool ends_word(std::string_view text) {
  if (text.empty()) return false;
  size_t start = text.size() - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  size_t i = start;
  return is_alnum_class(char_class(next_code_point(text, i)));
}

// True when the token ends with a character that ends sentences, or is a closing quote or
// bracket (which may follow one).
bool ends_sentence_mark(std::string_view text) {
  static const std::string_view kMarks[] = {".",      "!",      "?",      "\u2026", ";",     ":",
                                            "\u3002", "\u061F", "\u0964", "\"",     "'",     ")",
                                            "]",      "\u201D", "\u2019", "\u00BB", "\u00AB"};
  for (std::string_view m : kMarks)
    if (text.size() >= m.size() && text.compare(text.size() - m.size(), m.size(), m) == 0)
      return true;
  return false;
}

// A web or e-mail address: "http://www.x.com/a.htm", "<john@x.com>".
bool is_address(std::string_view text) {
  return text.size() > 4 && (text.find("://") != std::string_view::npos ||
                             text.find('@') != std::string_view::npos ||
                             text.compare(0, 4, "www.") == 0);
}

// Punctuation that may open a sentence: "(You don't ...", "** Disclaimer **", "-- Posted".
bool opens(std::string_view next) {
  static const std::string_view kOpening[] = {"(", "[", "<", "*", "-", "\"", "\u201C", "#", "_"};
  for (std::string_view o : kOpening)
    if (next.compare(0, o.size(), o) == 0) return true;
  return false;
}

// A token after which a sentence may end: one with a sentence mark, a word before one that
// does not go on in lower case, or a comma or hyphen followed by a capital a few words
// (`since_start`, the token included) into the sentence; and of the kinds in `allowed`
// (Senter::Candidates), an address, a word before opening punctuation, or any other token
// before a capital or a digit.
char candidate_kind(std::string_view text, std::string_view next, size_t since_start,
                    uint8_t allowed) {
  if (ends_sentence_mark(text)) return 'm';
  const char following = kind_of(next);
  // A greeting or signature line of a few words: "Vince," "Are you ...", "Thanks -" "Davis".
  if ((text == "," || text == "-") && following == 'X')
    return since_start <= kGreetingWords ? 'g' : 0;
  // Lines of e-mails and web pages that end without a mark: an address, a list of links.
  if ((allowed & Senter::kAfterAddress) && is_address(text)) return 'a';
  if ((allowed & Senter::kAfterAnyToken) && (following == 'X' || following == 'd')) return 't';
  if (!ends_word(text)) return 0;
  if (following == 'x') return (allowed & Senter::kBeforeLower) ? 'l' : 0;
  if (following != 'p') return 'w';
  return (allowed & Senter::kBeforeOpening) && opens(next) ? 'o' : 0;
}

bool is_candidate(std::string_view text, std::string_view next, size_t since_start,
                  uint8_t allowed) {
  return candidate_kind(text, next, since_start, allowed) != 0;
}

// The words of a running text: forms and their following blanks.
struct Word {
  std::string text;
  bool space_after;
  bool starts_sentence;
};

uint64_t feature(uint64_t kind, std::string_view a, std::string_view b = {}) {
  return nonzero_key(hash_combine(hash_bytes(a, kind), hash_bytes(b, kind + 100)));
}

// Features of the boundary after words[i] (the next word is words[i + 1]).
void boundary_features(const std::vector<const std::string*>& words,
                       const std::vector<unsigned char>& spaced, size_t i,
                       std::vector<uint64_t>& out, std::string& lower) {
  out.clear();
  const std::string& w = *words[i];
  const std::string& next = *words[i + 1];
  const std::string none;
  const std::string& prev = i > 0 ? *words[i - 1] : none;
  const std::string& after = i + 2 < words.size() ? *words[i + 2] : none;
  const std::string kinds = {kind_of(w), kind_of(next), kind_of(after),
                             static_cast<char>('0' + spaced[i])};
  lower_utf8(w, lower);
  out.push_back(feature(1, "bias"));
  out.push_back(feature(2, lower));
  out.push_back(feature(3, lower, kinds.substr(1, 1)));
  lower_utf8(next, lower);
  out.push_back(feature(4, lower));
  out.push_back(feature(5, kinds));
  out.push_back(feature(6, w, next));
  out.push_back(feature(7, prev, w));
  out.push_back(feature(8, w.substr(w.size() - suffix_bytes(w, 1)), kinds));
  out.push_back(feature(9, std::to_string(std::min<size_t>(char_count(w), 6)), kinds));
  out.push_back(feature(10, prev.empty() ? "" : std::string(1, kind_of(prev)), kinds));
}

// A word's outline: letters as X or x, digits as d, other characters as they are, runs of
// the same letter class cut to two ("J.-P." gives "X.-X.", "art." gives "xx.").
std::string shape_of(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size() && out.size() < 12) {
    const size_t start = i;
    const char32_t c = next_code_point(text, i);
    char mark;
    switch (char_class(c)) {
      case CharClass::Letter:
        mark = letter_case(text.substr(start, i - start));
        break;
      case CharClass::Digit:
        mark = 'd';
        break;
      default:
        mark = c < 0x80 ? static_cast<char>(c) : '*';
    }
    const size_t n = out.size();
    if (n >= 2 && out[n - 1] == mark && out[n - 2] == mark && (mark == 'x' || mark == 'd'))
      continue;
    out.push_back(mark);
  }
  return out;
}

// Words since the sentence start, in buckets: 1, 2, 3, 4, 5-7, 8-15, 16+.
char length_bucket(size_t words) {
  static const size_t kBounds[] = {1, 2, 3, 4, 7, 15};
  char b = '0';
  for (size_t bound : kBounds) {
    if (words <= bound) return b;
    ++b;
  }
  return b;
}

// Outlines of the words around the boundary, the sentence's length so far, and whether the
// word is a known abbreviation.
void outline_features(const std::vector<const std::string*>& words, size_t i, size_t since_start,
                      bool abbreviation, std::vector<uint64_t>& out) {
  const std::string& w = *words[i];
  const std::string none;
  const std::string shape = shape_of(w);
  const std::string next_shape = shape_of(*words[i + 1]);
  const std::string prev_shape = i > 0 ? shape_of(*words[i - 1]) : none;
  const std::string length(1, length_bucket(since_start));
  const std::string final_mark =
      ends_sentence_mark(w) ? w.substr(w.size() - suffix_bytes(w, 1)) : "";
  out.push_back(feature(11, shape, next_shape));
  out.push_back(feature(12, prev_shape, shape));
  out.push_back(feature(13, next_shape));
  out.push_back(feature(14, length + final_mark, next_shape.substr(0, 1)));
  out.push_back(feature(15, length, shape));
  out.push_back(feature(16, abbreviation ? "abbr" : "word", final_mark + next_shape.substr(0, 1)));
  out.push_back(feature(17, abbreviation ? "abbr" : "word", length + shape));
}

// Which rule made the boundary a candidate, the two words after it, the words since the last
// sentence mark and the capitalised words ending at the token (a name, a signature line).
void context_features(const std::vector<const std::string*>& words, size_t i, size_t since_start,
                      uint8_t allowed, std::vector<uint64_t>& out, std::string& lower) {
  const std::string kind(1, candidate_kind(*words[i], *words[i + 1], since_start, allowed));
  const std::string next_kind(1, kind_of(*words[i + 1]));
  size_t since_mark = 0, capitals = 0;
  while (since_mark <= i && since_mark < 16 && !ends_sentence_mark(*words[i - since_mark]))
    ++since_mark;
  while (capitals <= i && capitals < 8 && kind_of(*words[i - capitals]) == 'X') ++capitals;
  lower_utf8(*words[i + 1], lower);
  const std::string next = lower;
  if (i + 2 < words.size()) lower_utf8(*words[i + 2], lower); else lower.clear();
  out.push_back(feature(18, kind));
  out.push_back(feature(19, kind, next));
  out.push_back(feature(20, next, lower));
  out.push_back(feature(21, kind + length_bucket(since_mark), next_kind));
  out.push_back(feature(22, kind + length_bucket(capitals), next_kind));
  out.push_back(feature(23, kind + length_bucket(since_mark) + length_bucket(since_start)));
}

}  // namespace

// A running text with gold tokens: its words, whether a blank follows each and whether each
// starts a sentence.
struct SenterText {
  std::vector<std::string> words;
  std::vector<unsigned char> spaced, starts;
};

namespace {

using Text = SenterText;

std::vector<Text> texts_of(const std::vector<std::vector<const ConlluSentence*>>& groups) {
  std::vector<Text> out;
  for (const auto& group : groups) {
    Text t;
    for (const ConlluSentence* s : group) {
      bool first = true;
      for (size_t index : s->word_indexes()) {
        const ConlluLine& line = s->lines[index];
        t.words.push_back(line.cols[FORM]);
        t.spaced.push_back(!has_no_space_after(line.cols[MISC]));
        t.starts.push_back(first);
        first = false;
      }
      if (!t.spaced.empty()) t.spaced.back() = 1;
    }
    if (!t.words.empty()) out.push_back(std::move(t));
  }
  return out;
}

// True when a comment of the sentences begins with `mark`.
bool has_mark(const std::vector<ConlluSentence>& sentences, std::string_view mark) {
  for (const auto& s : sentences)
    for (const auto& l : s.lines)
      if (l.kind == ConlluLine::Kind::Comment && l.comment.rfind(mark, 0) == 0) return true;
  return false;
}

std::vector<const std::string*> pointers(const std::vector<std::string>& words) {
  std::vector<const std::string*> out;
  for (const auto& w : words) out.push_back(&w);
  return out;
}

}  // namespace

std::vector<std::vector<const ConlluSentence*>> running_texts(
    const std::vector<ConlluSentence>& sentences) {
  return running_texts(sentences, has_mark(sentences, "# newdoc")   ? "# newdoc"
                                  : has_mark(sentences, "# newpar") ? "# newpar"
                                                                    : "");
}

std::vector<std::vector<const ConlluSentence*>> running_texts(
    const std::vector<ConlluSentence>& sentences, std::string_view mark) {
  std::vector<std::vector<const ConlluSentence*>> out;
  for (const auto& s : sentences) {
    bool starts = out.empty();
    if (!mark.empty()) {
      for (const auto& l : s.lines)
        if (l.kind == ConlluLine::Kind::Comment && l.comment.rfind(mark, 0) == 0) starts = true;
    } else {
      starts = starts || out.back().size() >= kBlockSentences;
    }
    if (starts) out.emplace_back();
    out.back().push_back(&s);
  }
  return out;
}

const std::vector<std::string>& Senter::labels() const {
  static const std::vector<std::string> kLabels = {"I", "S"};
  return kLabels;
}

void Senter::process(Doc& doc) const {
  std::vector<const std::string*> words;
  std::vector<unsigned char> spaced;
  std::vector<size_t> where;
  for (size_t i = 0; i < doc.tokens.size(); ++i) {
    if (i < doc.is_space.size() && doc.is_space[i]) {
      if (!spaced.empty()) spaced.back() = 1;
      continue;
    }
    words.push_back(&doc.tokens[i].text);
    spaced.push_back(doc.tokens[i].space_after);
    where.push_back(i);
  }
  if (words.empty()) return;
  doc.tokens[where[0]].sent_start = true;
  std::vector<uint64_t> features;
  std::string lower;
  int32_t scores[2];
  size_t since_start = 1;
  for (size_t k = 0; k + 1 < words.size(); ++k, ++since_start) {
    if (!is_candidate(*words[k], *words[k + 1], since_start, candidates_)) continue;
    features_at(words, spaced, k, since_start, features, lower);
    scores[0] = scores[1] = 0;
    weights_.add(features.data(), features.size(), scores);
    doc.tokens[where[k + 1]].sent_start = scores[1] > scores[0];
    if (scores[1] > scores[0]) since_start = 0;
  }
}

void Senter::features_at(const std::vector<const std::string*>& words,
                         const std::vector<unsigned char>& spaced, size_t k, size_t since_start,
                         std::vector<uint64_t>& out, std::string& lower) const {
  boundary_features(words, spaced, k, out, lower);
  lower_utf8(*words[k], lower);
  outline_features(words, k, since_start, abbreviations_.count(lower) != 0, out);
  if (context_) context_features(words, k, since_start, candidates_, out, lower);
}

namespace {

// Words ending in "." that go on inside sentences at least twice, and twice as often as
// they end one.
std::unordered_set<std::string> mine_abbreviations(const std::vector<Text>& texts) {
  std::map<std::string, std::pair<size_t, size_t>> counts;  // inside, at the end
  std::string lower;
  for (const Text& text : texts)
    for (size_t k = 0; k < text.words.size(); ++k) {
      const std::string& w = text.words[k];
      if (w.size() < 2 || w.size() > kMaxAbbreviationBytes || w.back() != '.') continue;
      lower_utf8(w, lower);
      const bool ends = k + 1 == text.words.size() || text.starts[k + 1];
      auto& c = counts[lower];
      ++(ends ? c.second : c.first);
    }
  std::unordered_set<std::string> out;
  for (const auto& [word, c] : counts)
    if (c.first >= 2 && c.first >= 2 * c.second && out.size() < kMaxAbbreviations) out.insert(word);
  return out;
}

}  // namespace

void Senter::learn(const std::vector<SenterText>& texts) {
  PerceptronTrainer trainer(2);
  std::vector<size_t> order(texts.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::mt19937 rng(kSeed);
  std::vector<uint64_t> features;
  std::string lower;
  int64_t scores[2];
  for (int epoch = 0; epoch < kEpochs; ++epoch) {
    shuffle_order(order, rng);
    for (size_t t : order) {
      const Text& text = texts[t];
      const auto words = pointers(text.words);
      size_t since_start = 1;
      for (size_t k = 0; k + 1 < words.size(); ++k, ++since_start) {
        if (!is_candidate(*words[k], *words[k + 1], since_start, candidates_)) continue;
        features_at(words, text.spaced, k, since_start, features, lower);
        trainer.tick();
        trainer.score(features.data(), features.size(), scores);
        const uint32_t guess = scores[1] > scores[0] ? 1 : 0;
        trainer.update(features.data(), features.size(), text.starts[k + 1], guess);
        if (guess) since_start = 0;
      }
    }
  }
  weights_ = trainer.averaged(kMinShare);
}

namespace {

// Sentence F1 (in %) of a splitter on running texts with gold tokens: a sentence found counts
// when both its ends are a gold sentence's, as running-text scores count them; 0 without
// sentences.
double sentence_f1(const Senter& senter, const std::vector<Text>& texts) {
  size_t gold = 0, found = 0, right = 0;
  for (const Text& text : texts) {
    Doc doc;
    doc.tokens.resize(text.words.size());
    for (size_t k = 0; k < text.words.size(); ++k) {
      doc.tokens[k].text = text.words[k];
      doc.tokens[k].space_after = text.spaced[k] != 0;
    }
    doc.is_space.assign(doc.tokens.size(), 0);
    senter.process(doc);
    const size_t n = doc.tokens.size();
    // The sentence starting at the last start of each side, and whether both sides start one
    // at the same word since then.
    size_t gold_start = 0, found_start = 0;
    for (size_t k = 1; k <= n; ++k) {
      const bool gold_ends = k == n || text.starts[k];
      const bool found_ends = k == n || doc.tokens[k].sent_start;
      if (gold_ends && found_ends && gold_start == found_start) ++right;
      if (gold_ends) ++gold, gold_start = k;
      if (found_ends) ++found, found_start = k;
    }
  }
  return gold + found ? 200.0 * right / (gold + found) : 0;
}

// The paragraphs of documents that hold them, which start without a mark more rarely: a
// splitter may learn from them besides the documents; none where either mark is missing.
std::vector<Text> paragraph_texts(const std::vector<ConlluSentence>& sentences) {
  if (!has_mark(sentences, "# newdoc") || !has_mark(sentences, "# newpar")) return {};
  return texts_of(running_texts(sentences, "# newpar"));
}

std::string kinds_name(uint8_t candidates) {
  std::string out;
  if (candidates & Senter::kAfterAddress) out += " after addresses,";
  if (candidates & Senter::kBeforeOpening) out += " before opening punctuation,";
  if (candidates & Senter::kAfterAnyToken) out += " after any token before a capital or digit,";
  if (candidates & Senter::kBeforeLower) out += " after a word before a lower-case word,";
  if (out.empty()) return "none";
  out.pop_back();
  return out.substr(1);
}

}  // namespace

std::unique_ptr<Senter> Senter::train(const std::vector<ConlluSentence>& train,
                                      const std::vector<ConlluSentence>& dev,
                                      const Lexicon& lexicon, std::ostream& log) {
  // Documents, else paragraphs, else blocks of sentences.
  const std::vector<Text> documents = texts_of(running_texts(train));
  std::vector<Text> with_paragraphs = paragraph_texts(train);
  if (!with_paragraphs.empty())
    with_paragraphs.insert(with_paragraphs.begin(), documents.begin(), documents.end());
  // Abbreviations mined from the texts a splitter learns from, and the language's common ones.
  auto abbreviations_of = [&lexicon](const std::vector<Text>& texts) {
    std::unordered_set<std::string> abbreviations = mine_abbreviations(texts);
    if (!lexicon.lang.empty())
      for (std::string& a : common_abbreviations(lexicon.lang))
        if (abbreviations.size() < kMaxAbbreviations) abbreviations.insert(std::move(a));
    return abbreviations;
  };
  const std::unordered_set<std::string> document_abbreviations = abbreviations_of(documents);
  const std::unordered_set<std::string> paragraph_abbreviations =
      with_paragraphs.empty() ? document_abbreviations : abbreviations_of(with_paragraphs);
  const std::vector<Text> dev_texts = texts_of(running_texts(dev));
  // Every choice of the first three optional kinds, all three first: dev keeps the first of the
  // best when it beats all three by more than kDevNoise points (smaller differences are a
  // boundary or two); then the kind before lower-case words joins the choice when it beats that
  // by as much.
  static const uint8_t kChoices[] = {
      kAfterAddress | kBeforeOpening | kAfterAnyToken,
      kAfterAddress | kBeforeOpening,
      kAfterAddress | kAfterAnyToken,
      kBeforeOpening | kAfterAnyToken,
      kAfterAddress,
      kBeforeOpening,
      kAfterAnyToken,
      0};
  // The documents' paragraphs too where they hold them (they help English e-mail), unless dev
  // shows the documents alone better by more than kDevNoise points (Czech, Latvian).
  const std::vector<Text>* texts = with_paragraphs.empty() ? &documents : &with_paragraphs;
  auto learn_with = [&](uint8_t choice, bool context) {
    std::unique_ptr<Senter> senter(new Senter());
    senter->abbreviations_ =
        texts == &documents ? document_abbreviations : paragraph_abbreviations;
    senter->candidates_ = choice;
    senter->context_ = context;
    senter->learn(*texts);
    return senter;
  };
  if (dev_texts.empty()) {
    auto senter = learn_with(kChoices[0], false);
    log << "senter: " << senter->weights_.feature_count() << " features, candidates "
        << kinds_name(senter->candidates_) << "\n";
    return senter;
  }
  auto dev_f1 = [&](const Senter& senter) {
    const double f1 = sentence_f1(senter, dev_texts);
    log << "senter: candidates " << kinds_name(senter.candidates_)
        << (senter.context_ ? ", context features" : "")
        << (texts != &documents ? ", learnt with the documents' paragraphs" : "")
        << ": dev sentence F1 " << f1 << "%\n";
    return f1;
  };
  std::unique_ptr<Senter> best = learn_with(kChoices[0], false);
  double all_f1 = dev_f1(*best);
  if (texts == &with_paragraphs) {
    texts = &documents;
    auto senter = learn_with(kChoices[0], false);
    const double f1 = dev_f1(*senter);
    if (f1 > all_f1 + kDevNoise)
      all_f1 = f1, best = std::move(senter);
    else
      texts = &with_paragraphs;
  }
  double best_f1 = all_f1;
  for (size_t c = 1; c < std::size(kChoices); ++c) {
    auto senter = learn_with(kChoices[c], false);
    const double f1 = dev_f1(*senter);
    if (f1 > best_f1 && f1 > all_f1 + kDevNoise) best_f1 = f1, best = std::move(senter);
  }
  // Then the context features, then the kind before lower-case words, each kept when it beats
  // the choice so far by more than kDevNoise points.
  auto keep_if_better = [&](uint8_t choice, bool context) {
    auto senter = learn_with(choice, context);
    const double f1 = dev_f1(*senter);
    if (f1 > best_f1 + kDevNoise) best_f1 = f1, best = std::move(senter);
  };
  keep_if_better(best->candidates_, true);
  keep_if_better(best->candidates_ | kBeforeLower, best->context_);
  log << "senter: " << best->weights_.feature_count() << " features, candidates "
      << kinds_name(best->candidates_) << (best->context_ ? ", context features" : "")
      << (texts != &documents ? ", learnt with the documents' paragraphs" : "")
      << ", dev sentence F1 " << best_f1 << "%\n";
  return best;
}

void Senter::write(BinaryWriter& out) const {
  weights_.write(out);
  std::vector<std::string> sorted(abbreviations_.begin(), abbreviations_.end());
  std::sort(sorted.begin(), sorted.end());
  out.strings(sorted);
  out.u8(candidates_);
  out.u8(context_);
}

std::unique_ptr<Senter> Senter::read(BinaryReader& in) {
  std::unique_ptr<Senter> senter(new Senter());
  senter->weights_ = SparseWeights::read(in, 2);
  const size_t count = in.count(8);
  if (count > kMaxAbbreviations) in.fail("too many abbreviations");
  for (size_t k = 0; k < count; ++k) {
    std::string word = in.str();
    if (word.size() < 2 || word.size() > kMaxAbbreviationBytes || word.back() != '.' ||
        find_invalid_utf8(word))
      in.fail("a bad abbreviation");
    if (!senter->abbreviations_.insert(std::move(word)).second) in.fail("a repeated abbreviation");
  }
  senter->candidates_ = in.u8();
  if (senter->candidates_ & ~kAllCandidates) in.fail("unknown kinds of sentence boundaries");
  const uint8_t context = in.u8();
  if (context > 1) in.fail("a bad choice of sentence boundary features");
  senter->context_ = context;
  return senter;
}

}  // namespace parlune::detail
