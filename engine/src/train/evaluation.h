// Scoring a pipeline against gold treebank data.
#pragma once

#include <string>
#include <vector>

#include "base/conllu.h"
#include "parlune/evaluate.h"
#include "parlune/nlp.h"

namespace parlune::detail {

// Tags the words of every sentence (gold tokenization) and compares UPOS, XPOS and LEMMA
// with the gold columns.
Accuracy evaluate_tagging(const Pipeline& nlp, const std::vector<ConlluSentence>& gold);

// A word of a raw-text run or of the gold data.
struct ScoredWord {
  std::string form;
  std::string upos;
};

// A token as written, for alignment by character offsets, with its words.
struct ScoredToken {
  std::string text;
  std::vector<ScoredWord> words;

  // A token that is one word.
  ScoredToken(std::string text, std::string upos)
      : text(text), words{{std::move(text), std::move(upos)}} {}
  // A multiword token.
  ScoredToken(std::string text, std::vector<ScoredWord> words)
      : text(std::move(text)), words(std::move(words)) {}
};

// Scores of a raw-text run: tokens (a multiword token counts once, as written) and words,
// as the CoNLL 2018 shared task counts them.
struct RawScore {
  size_t gold = 0, predicted = 0, matched = 0;                    // tokens
  size_t gold_words = 0, predicted_words = 0, matched_words = 0;  // words
  size_t upos_matched = 0;                                        // matched words, same UPOS

  double precision() const { return predicted ? 100.0 * matched / predicted : 0; }
  double recall() const { return gold ? 100.0 * matched / gold : 0; }
  double f1() const { return f1_of(matched, gold + predicted); }
  double words_f1() const { return f1_of(matched_words, gold_words + predicted_words); }
  double upos_f1() const { return f1_of(upos_matched, gold_words + predicted_words); }

 private:
  static double f1_of(size_t tp, size_t both) { return both ? 200.0 * tp / both : 0; }
};

// Aligns the two token streams by their offsets in the text with white space removed: a
// predicted token matches when it covers exactly the characters of a gold token. A word
// matches when its token is one word on both sides and the tokens match; where a multiword
// token takes part, the words of the overlapping tokens are aligned by their longest common
// subsequence of lower-cased forms. Throws Error when the streams spell different texts.
RawScore score_tokens(const std::vector<ScoredToken>& gold,
                      const std::vector<ScoredToken>& predicted);

// The tokens of CoNLL-U sentences: words, and multiword tokens as written with their words.
std::vector<ScoredToken> conllu_tokens(const std::vector<ConlluSentence>& sentences);

// Sentence boundaries found in running text.
struct SentenceScore {
  size_t gold = 0, predicted = 0, matched = 0;
  double f1() const { return gold + predicted ? 200.0 * matched / (gold + predicted) : 0; }
};

// Joins the "# text" of the gold sentences into running texts (see running_texts()), tags
// each whole and scores the sentences found: one matches when it covers exactly the
// characters of a gold sentence.
SentenceScore evaluate_sentences(const Pipeline& nlp, const std::vector<ConlluSentence>& gold);

// Sentences and tokens found in running texts.
struct RunningTextScore {
  SentenceScore sentences;
  RawScore tokens;
};

// Joins the "# text" of each group of gold sentences into one text, tags it whole and scores
// the sentences (as evaluate_sentences()) and the tokens and words found.
RunningTextScore evaluate_running_text(
    const Pipeline& nlp, const std::vector<std::vector<const ConlluSentence*>>& groups);

// Runs the pipeline over the "# text" of every sentence and scores the result.
RawScore evaluate_raw_text(const Pipeline& nlp, const std::vector<ConlluSentence>& gold);

}  // namespace parlune::detail
