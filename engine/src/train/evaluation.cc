#include "train/evaluation.h"

#include <chrono>

#include "base/char_class.h"
#include "base/utf8.h"
#include "senter/senter.h"

namespace parlune::detail {
namespace {

// Byte length of `s` without its white-space characters.
size_t solid_length(std::string_view s, std::string* solid) {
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
    auto start = std::chrono::steady_clock::now();
    std::vector<Token> tokens = nlp.tag_words(words);
    acc.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    size_t k = 0;
    for (size_t index : sentence.word_indexes()) {
      const auto& cols = sentence.lines[index].cols;
      const Token& t = tokens[k++];
      ++acc.words;
      acc.upos += t.pos == cols[UPOS];
      acc.xpos += t.tag == fine_tag(sentence.lines[index]);
      acc.lemma += t.lemma == cols[LEMMA];
      acc.feats += (t.morph.empty() ? "_" : t.morph) == cols[FEATS];
    }
  }
  return acc;
}

std::vector<ScoredToken> gold_tokens(const std::vector<ConlluSentence>& sentences) {
  std::vector<ScoredToken> out;
  for (const auto& s : sentences) {
    const auto& lines = s.lines;
    for (size_t i = 0; i < lines.size(); ++i) {
      const ConlluLine& l = lines[i];
      if (l.kind == ConlluLine::Kind::Word) {
        out.push_back({l.cols[FORM], l.cols[UPOS]});
      } else if (l.kind == ConlluLine::Kind::MultiwordToken) {
        const std::string& id = l.cols[ID];
        size_t dash = id.find('-');
        size_t count = std::stoul(id.substr(dash + 1)) - std::stoul(id.substr(0, dash)) + 1;
        std::vector<ScoredToken> words;
        std::string joined;
        size_t k = i + 1;
        for (; k < lines.size() && words.size() < count; ++k) {
          if (lines[k].kind != ConlluLine::Kind::Word) continue;
          words.push_back({lines[k].cols[FORM], lines[k].cols[UPOS]});
          joined += lines[k].cols[FORM];
        }
        if (joined == l.cols[FORM])
          out.insert(out.end(), words.begin(), words.end());
        else
          out.push_back({l.cols[FORM], ""});
        i = k - 1;
      }
    }
  }
  return out;
}

std::vector<ScoredToken> word_tokens(const std::vector<ConlluSentence>& sentences) {
  std::vector<ScoredToken> out;
  for (const auto& s : sentences)
    for (size_t index : s.word_indexes())
      out.push_back({s.lines[index].cols[FORM], s.lines[index].cols[UPOS]});
  return out;
}

RawScore score_tokens(const std::vector<ScoredToken>& gold,
                      const std::vector<ScoredToken>& predicted) {
  RawScore score;
  std::string gold_text, predicted_text;
  struct Span {
    size_t begin, end;
  };
  auto spans_of = [](const std::vector<ScoredToken>& tokens, std::string& text) {
    std::vector<Span> spans;
    for (const auto& t : tokens) {
      size_t begin = text.size();
      solid_length(t.text, &text);
      spans.push_back({begin, text.size()});
    }
    return spans;
  };
  const std::vector<Span> g = spans_of(gold, gold_text);
  const std::vector<Span> p = spans_of(predicted, predicted_text);
  if (gold_text != predicted_text) {
    size_t at = 0;
    while (at < gold_text.size() && at < predicted_text.size() &&
           gold_text[at] == predicted_text[at])
      ++at;
    throw Error("The tagged text differs from the gold text at character offset " +
                std::to_string(at) + " (white space not counted).");
  }
  for (const Span& s : g) score.gold += s.end > s.begin;
  for (const Span& s : p) score.predicted += s.end > s.begin;
  size_t i = 0, j = 0;
  while (i < g.size() && j < p.size()) {
    if (g[i].end <= g[i].begin) {
      ++i;
      continue;
    }
    if (p[j].end <= p[j].begin) {
      ++j;
      continue;
    }
    if (g[i].begin == p[j].begin && g[i].end == p[j].end) {
      ++score.matched;
      score.upos_matched += gold[i].upos == predicted[j].upos;
      ++i, ++j;
    } else if (g[i].end < p[j].end) {
      ++i;
    } else if (p[j].end < g[i].end) {
      ++j;
    } else {
      ++i, ++j;
    }
  }
  return score;
}

RawScore evaluate_raw_text(const Pipeline& nlp, const std::vector<ConlluSentence>& gold) {
  std::vector<ScoredToken> predicted;
  for (const auto& s : gold)
    for (const Token& t : nlp(s.text()))
      if (t.pos != "SPACE" && solid_length(t.text, nullptr) > 0)
        predicted.push_back({t.text, t.pos});
  return score_tokens(gold_tokens(gold), predicted);
}

SentenceScore evaluate_sentences(const Pipeline& nlp, const std::vector<ConlluSentence>& gold) {
  SentenceScore score;
  for (const auto& group : running_texts(gold)) {
    std::string text;
    std::vector<std::pair<size_t, size_t>> gold_spans, found_spans;
    size_t offset = 0;
    for (const ConlluSentence* s : group) {
      const std::string sentence = s->text();
      text += (text.empty() ? "" : " ") + sentence;
      const size_t length = solid_length(sentence, nullptr);
      if (length) gold_spans.push_back({offset, offset + length});
      offset += length;
    }
    size_t start = 0, at = 0;
    for (const Token& t : nlp(text)) {
      const size_t length = solid_length(t.text, nullptr);
      if (length && t.sent_start && at > start) {
        found_spans.push_back({start, at});
        start = at;
      }
      at += length;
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
  return score;
}

}  // namespace parlune::detail

namespace parlune {

Accuracy evaluate_file(const Pipeline& nlp, const std::string& gold_path) {
  return detail::evaluate_tagging(nlp, detail::read_conllu_file(gold_path));
}

}  // namespace parlune
