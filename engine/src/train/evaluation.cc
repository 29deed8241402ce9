/*
 * Scores a Pipeline against gold CoNLL-U sentences in two ways. evaluate_tagging passes the gold
 * words to tag_words and counts column agreements word by word, timing only the tagging calls. The
 * raw-text scorers run the pipeline on sentence text, turn both gold and predicted output into
 * ScoredToken lists, and let score_tokens align them by byte offsets into the text with white
 * space removed, so a different spacing never causes a mismatch. evaluate_running_text also
 * compares sentence spans in those same offsets, per group, and scores the tokens of all groups in
 * one call at the end.
 */
#include "train/evaluation.h"

#include <algorithm>
#include <chrono>

#include "base/char_class.h"
#include "base/text_features.h"
#include "base/utf8.h"
#include "senter/senter.h"

namespace parlune::detail {
namespace {

// Byte length of `s` without its white-space characters.
size_t solid_length(std::string_view s, std::string* solid) {
  // next_code_point moves i past the whole code point, so the space case can skip it with
  // continue. The result equals the number of bytes appended to `solid`: for "a b" it returns 2
  // and appends "ab".
  size_t n = 0;
  for (size_t i = 0; i < s.size();) {
    size_t start = i;
    char32_t c = next_code_point(s, i);
    if (char_class(c) == CharClass::Space) continue;
    n += i - start;
    if (solid) solid->append(s.substr(start, i - start));
  }
  return n;
}

}  // namespace

Accuracy evaluate_tagging(const Pipeline& nlp, const std::vector<ConlluSentence>& gold) {
  Accuracy acc;
  std::vector<std::string> words;
  for (const auto& sentence : gold) {
    words = sentence.words();
    // Only the tag_words call is timed, not the copying of the words or the counting.
    auto start = std::chrono::steady_clock::now();
    std::vector<Token> tokens = nlp.tag_words(words);
    acc.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    size_t k = 0;
    for (size_t index : sentence.word_indexes()) {
      const auto& cols = sentence.lines[index].cols;
      // tokens[k] is read for the k-th gold word, so the k-th Token returned is taken to be that
      // word's.
      const Token& t = tokens[k++];
      ++acc.words;
      acc.upos += t.pos == cols[UPOS];
      acc.xpos += t.tag == fine_tag(sentence.lines[index]);
      // A gold lemma "_" of a word other than "_" means none was given (some treebanks
      // leave punctuation so): every lemma counts as right, as in the CoNLL 2018 scorer.
      acc.lemma += t.lemma == cols[LEMMA] || (cols[LEMMA] == "_" && cols[FORM] != "_");
      // An empty predicted morph is compared as "_", the CoNLL-U value for no features.
      acc.feats += (t.morph.empty() ? "_" : t.morph) == cols[FEATS];
    }
  }
  return acc;
}

std::vector<ScoredToken> conllu_tokens(const std::vector<ConlluSentence>& sentences) {
  std::vector<ScoredToken> out;
  for (const auto& s : sentences) {
    const auto& lines = s.lines;
    for (size_t i = 0; i < lines.size(); ++i) {
      const ConlluLine& l = lines[i];
      if (l.kind == ConlluLine::Kind::Word) {
        out.emplace_back(l.cols[FORM], l.cols[UPOS]);
      } else if (l.kind == ConlluLine::Kind::MultiwordToken) {
        const std::string& id = l.cols[ID];
        size_t dash = id.find('-');
        // A range "3-4" gives 4 - 3 + 1 = 2 words.
        size_t count = std::stoul(id.substr(dash + 1)) - std::stoul(id.substr(0, dash)) + 1;
        std::vector<ScoredWord> words;
        size_t k = i + 1;
        // Takes the next `count` Word lines after the range line; lines of other kinds in between
        // are passed over.
        for (; k < lines.size() && words.size() < count; ++k)
          if (lines[k].kind == ConlluLine::Kind::Word)
            words.push_back({lines[k].cols[FORM], lines[k].cols[UPOS]});
        out.emplace_back(l.cols[FORM], std::move(words));
        // The loop's ++i then lands after the last word taken, so those words are not emitted
        // again as one-word tokens.
        i = k - 1;
      }
    }
  }
  return out;
}

namespace {

// A half-open byte range in the solid text; it is empty for a token made only of white space.
struct Span {
  size_t begin, end;
  bool empty() const { return end <= begin; }
};

// For tokens "Hi", " ", "there" the text becomes "Hithere" and the spans [0,2), [2,2), [2,7).
std::vector<Span> spans_of(const std::vector<ScoredToken>& tokens, std::string& text) {
  std::vector<Span> spans;
  for (const auto& t : tokens) {
    size_t begin = text.size();
    solid_length(t.text, &text);
    spans.push_back({begin, text.size()});
  }
  return spans;
}

// Matched words and matched words with the same UPOS of the longest common subsequence of
// lower-cased forms (ties broken by UPOS).
std::pair<size_t, size_t> align_words(const std::vector<const ScoredWord*>& a,
                                      const std::vector<const ScoredWord*>& b) {
  using Cell = std::pair<size_t, size_t>;
  // best[i][j] holds (matched words, matched words with the same UPOS) for the first i words of a
  // and the first j of b. Pairs compare first by their first member, so more matched words always
  // win and the UPOS count only breaks ties.
  std::vector<std::vector<Cell>> best(a.size() + 1, std::vector<Cell>(b.size() + 1));
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j) {
      best[i][j] = std::max(best[i - 1][j], best[i][j - 1]);
      if (lower_utf8(a[i - 1]->form) == lower_utf8(b[j - 1]->form)) {
        const Cell& d = best[i - 1][j - 1];
        best[i][j] =
            std::max(best[i][j], Cell{d.first + 1, d.second + (a[i - 1]->upos == b[j - 1]->upos)});
      }
    }
  return best[a.size()][b.size()];
}

}  // namespace

RawScore score_tokens(const std::vector<ScoredToken>& gold,
                      const std::vector<ScoredToken>& predicted) {
  RawScore score;
  std::string gold_text, predicted_text;
  const std::vector<Span> g = spans_of(gold, gold_text);
  const std::vector<Span> p = spans_of(predicted, predicted_text);
  if (gold_text != predicted_text) {
    // at becomes the first byte where the two solid texts differ, or the length of the shorter
    // one.
    size_t at = 0;
    while (at < gold_text.size() && at < predicted_text.size() &&
           gold_text[at] == predicted_text[at])
      ++at;
    throw Error("The tagged text differs from the gold text at character offset " +
                std::to_string(at) + " (white space not counted).");
  }
  // Tokens with an empty span count on neither side, and neither do their words.
  for (size_t i = 0; i < g.size(); ++i)
    if (!g[i].empty()) ++score.gold, score.gold_words += gold[i].words.size();
  for (size_t j = 0; j < p.size(); ++j)
    if (!p[j].empty()) ++score.predicted, score.predicted_words += predicted[j].words.size();
  // Regions: the fewest tokens on each side that end at the same character.
  std::vector<const ScoredWord*> gold_words, predicted_words;
  size_t i = 0, j = 0;
  while (i < g.size() && j < p.size()) {
    if (g[i].empty()) {
      ++i;
      continue;
    }
    if (p[j].empty()) {
      ++j;
      continue;
    }
    const size_t i0 = i, j0 = j;
    bool multiword = false;
    gold_words.clear(), predicted_words.clear();
    auto take = [&multiword](const ScoredToken& t, std::vector<const ScoredWord*>& words) {
      multiword = multiword || t.words.size() > 1;
      for (const auto& w : t.words) words.push_back(&w);
    };
    take(gold[i], gold_words), take(predicted[j], predicted_words);
    // Each pass of the outer loop takes one region. Gold "don't" [0,5) against predicted "do"
    // [0,2) and "n't" [2,5): 2 < 5 moves j to "n't", the ends meet at 5, and the region holds one
    // gold and two predicted tokens.
    while (g[i].end != p[j].end) {
      if (g[i].end < p[j].end) {
        do ++i;
        while (i < g.size() && g[i].empty());
        if (i == g.size()) break;
        take(gold[i], gold_words);
      } else {
        do ++j;
        while (j < p.size() && p[j].empty());
        if (j == p.size()) break;
        take(predicted[j], predicted_words);
      }
    }
    // The tokens match only when the region holds one token on each side; the words match directly
    // only when both are single words, otherwise align_words counts them below.
    if (i == i0 && j == j0) {
      ++score.matched;
      if (!multiword) {
        ++score.matched_words;
        score.upos_matched += gold[i].words[0].upos == predicted[j].words[0].upos;
      }
    }
    if (multiword) {
      const auto [words, upos] = align_words(gold_words, predicted_words);
      score.matched_words += words;
      score.upos_matched += upos;
    }
    // Both sides move past the region's last token.
    ++i, ++j;
  }
  return score;
}

namespace {

// Appends the tokens of a pipeline's output, multiword tokens as written with their words.
void append_predicted(const std::vector<Token>& tokens, std::vector<ScoredToken>& out) {
  // written_token gives the written form and the number of tokens it covers. A one-token item
  // tagged SPACE, or one with no solid characters, is dropped; it would get an empty span anyway.
  for (size_t i = 0; i < tokens.size();) {
    const auto [written, count] = written_token(tokens, i);
    if (count > 1) {
      std::vector<ScoredWord> words;
      for (size_t k = i; k < i + count; ++k) words.push_back({tokens[k].text, tokens[k].pos});
      out.emplace_back(written, std::move(words));
    } else if (tokens[i].pos != "SPACE" && solid_length(tokens[i].text, nullptr) > 0) {
      out.emplace_back(tokens[i].text, tokens[i].pos);
    }
    i += count;
  }
}

}  // namespace

RawScore evaluate_raw_text(const Pipeline& nlp, const std::vector<ConlluSentence>& gold) {
  std::vector<ScoredToken> predicted;
  // Each sentence is tagged on its own, but the predicted tokens of all sentences are gathered so
  // that one alignment covers the whole set.
  for (const auto& s : gold) append_predicted(nlp(s.text()), predicted);
  return score_tokens(conllu_tokens(gold), predicted);
}

RunningTextScore evaluate_running_text(
    const Pipeline& nlp, const std::vector<std::vector<const ConlluSentence*>>& groups) {
  RunningTextScore out;
  SentenceScore& score = out.sentences;
  std::vector<ScoredToken> predicted;
  std::vector<ConlluSentence> gold_sentences;
  for (const auto& group : groups) {
    std::string text;
    std::vector<std::pair<size_t, size_t>> gold_spans, found_spans;
    size_t offset = 0;
    for (const ConlluSentence* s : group) {
      const std::string sentence = s->text();
      // The joining space adds nothing to the solid offsets, so gold_spans and found_spans lie in
      // the same coordinates.
      text += (text.empty() ? "" : " ") + sentence;
      const size_t length = solid_length(sentence, nullptr);
      if (length) gold_spans.push_back({offset, offset + length});
      offset += length;
      // The copies keep the same order as `predicted`, so the token scoring after the loop aligns
      // both streams group by group.
      gold_sentences.push_back(*s);
    }
    size_t start = 0, at = 0;
    const std::vector<Token> tokens = nlp(text);
    append_predicted(tokens, predicted);
    for (size_t i = 0; i < tokens.size();) {
      const auto [written, count] = written_token(tokens, i);
      const size_t length = solid_length(written, nullptr);
      // A found sentence closes only before a token that has solid text, starts a sentence and
      // follows some text. With gold "Hi." and "Go." giving spans [0,3) and [3,6), a single found
      // span [0,6) yields gold 2, predicted 1 and matched 0.
      if (length && tokens[i].sent_start && at > start) {
        found_spans.push_back({start, at});
        start = at;
      }
      at += length;
      i += count;
    }
    if (at > start) found_spans.push_back({start, at});
    score.gold += gold_spans.size();
    score.predicted += found_spans.size();
    size_t j = 0;
    for (const auto& span : gold_spans) {
      while (j < found_spans.size() && found_spans[j].first < span.first) ++j;
      score.matched += j < found_spans.size() && found_spans[j] == span;
    }
  }
  out.tokens = score_tokens(conllu_tokens(gold_sentences), predicted);
  return out;
}

SentenceScore evaluate_sentences(const Pipeline& nlp, const std::vector<ConlluSentence>& gold) {
  // running_texts forms the groups; the token scores are dropped.
  return evaluate_running_text(nlp, running_texts(gold)).sentences;
}

}  // namespace parlune::detail

namespace parlune {

Accuracy evaluate_file(const Pipeline& nlp, const std::string& gold_path) {
  return detail::evaluate_tagging(nlp, detail::read_conllu_file(gold_path));
}

}  // namespace parlune
