// Trains the morphologizer alone into an existing model folder (its other components stay)
// and refreshes its meta.json as a whole training would: labels and accuracy figures.
//   bench_morphologizer TRAIN.conllu DEV.conllu MODEL_DIR [TEST.conllu]
#include <iostream>

#include "model/model_meta.h"
#include "parlune/nlp.h"
#include "train/trainer.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: bench_morphologizer TRAIN.conllu DEV.conllu MODEL_DIR [TEST.conllu]\n";
    return 2;
  }
  try {
    parlune::TrainOptions o;
    o.train_path = argv[1];
    o.dev_path = argv[2];
    o.out_dir = argv[3];
    if (argc > 4) o.test_path = argv[4];
    parlune::detail::retrain_component(o, "morphologizer", std::cerr);
    std::cout << parlune::detail::read_meta(o.out_dir).accuracy_json << "\n";
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}
