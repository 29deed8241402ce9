// Retrains one component of a model folder (the tokenizer or the sentence splitter, say), in
// place, from a treebank: for measuring a change to it without training the whole model.
//
//   retrain_component MODEL_DIR COMPONENT LANG TRAIN.conllu DEV.conllu
#include <iostream>

#include "base/conllu.h"
#include "model/components.h"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: retrain_component MODEL_DIR COMPONENT LANG TRAIN.conllu DEV.conllu\n";
    return 2;
  }
  try {
    using namespace parlune::detail;
    Lexicon lexicon;
    lexicon.lang = argv[3];
    train_component(argv[2], read_conllu_file(argv[4]), read_conllu_file(argv[5]), lexicon,
                    argv[1], std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "retrain_component: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
