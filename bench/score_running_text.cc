// Scores a model on running text: the "# text" of the gold sentences joined into paragraphs
// (or documents, or blocks of ten sentences), each tagged whole; prints sentence F1 and the
// tokens and words found, counted as the CoNLL 2018 shared task counts them.
//
//   score_running_text MODEL GOLD.conllu [paragraphs|documents|blocks]
// Without the last argument: documents where the file marks them, else paragraphs, else
// blocks (as the models' meta.json figures).
#include <cstdio>
#include <iostream>
#include <string>

#include "parlune/nlp.h"
#include "senter/senter.h"
#include "train/evaluation.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: score_running_text MODEL GOLD.conllu [paragraphs|documents|blocks]\n";
    return 2;
  }
  try {
    using namespace parlune::detail;
    const auto nlp = parlune::Pipeline::load(argv[1]);
    const auto gold = read_conllu_file(argv[2]);
    const std::string by = argc == 4 ? argv[3] : "";
    if (!by.empty() && by != "paragraphs" && by != "documents" && by != "blocks") {
      std::cerr << "score_running_text: group by paragraphs, documents or blocks, not '" << by
                << "'\n";
      return 2;
    }
    const auto groups = by.empty()             ? running_texts(gold)
                        : by == "paragraphs" ? running_texts(gold, "# newpar")
                        : by == "documents"  ? running_texts(gold, "# newdoc")
                                             : running_texts(gold, "");
    const RunningTextScore s = evaluate_running_text(*nlp, groups);
    std::printf("texts: %zu\n", groups.size());
    std::printf("sentences: gold %zu, found %zu, matched %zu, F1 %.2f%%\n", s.sentences.gold,
                s.sentences.predicted, s.sentences.matched, s.sentences.f1());
    std::printf("tokens: P %.2f%%, R %.2f%%, F1 %.2f%%\nwords F1: %.2f%%\nUPOS F1: %.2f%%\n",
                s.tokens.precision(), s.tokens.recall(), s.tokens.f1(), s.tokens.words_f1(),
                s.tokens.upos_f1());
  } catch (const std::exception& e) {
    std::cerr << "score_running_text: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
