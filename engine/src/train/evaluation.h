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

// A token of a raw-text run or of the gold data, for alignment by character offsets.
struct ScoredToken {
  std::string text;
  std::string upos;
};

// Tokenization and UPOS scores of a raw-text run.
struct RawScore {
  size_t gold = 0, predicted = 0, matched = 0, upos_matched = 0;

  double precision() const { return predicted ? 100.0 * matched / predicted : 0; }
  double recall() const { return gold ? 100.0 * matched / gold : 0; }
  double f1() const { return f1_of(matched); }
  double upos_f1() const { return f1_of(upos_matched); }

 private:
  double f1_of(size_t tp) const { return gold + predicted ? 200.0 * tp / (gold + predicted) : 0; }
};

// Aligns the two token streams by their offsets in the text with white space removed; a
// predicted token matches when it covers exactly the characters of a gold token. Throws
// Error when the streams spell different texts.
RawScore score_tokens(const std::vector<ScoredToken>& gold,
                      const std::vector<ScoredToken>& predicted);

// The surface tokens of gold sentences: words, except that a multiword token whose words do
// not spell it out stays one token (with an empty UPOS).
std::vector<ScoredToken> gold_tokens(const std::vector<ConlluSentence>& sentences);
// The word lines of tagged sentences.
std::vector<ScoredToken> word_tokens(const std::vector<ConlluSentence>& sentences);

// Sentence boundaries found in running text.
struct SentenceScore {
  size_t gold = 0, predicted = 0, matched = 0;
  double f1() const { return gold + predicted ? 200.0 * matched / (gold + predicted) : 0; }
};

// Joins the "# text" of the gold sentences into running texts (see running_texts()), tags
// each whole and scores the sentences found: one matches when it covers exactly the
// characters of a gold sentence.
SentenceScore evaluate_sentences(const Pipeline& nlp, const std::vector<ConlluSentence>& gold);

// Runs the pipeline over the "# text" of every sentence and scores the result.
RawScore evaluate_raw_text(const Pipeline& nlp, const std::vector<ConlluSentence>& gold);

}  // namespace parlune::detail
