// Trains the lemmatizer alone and scores it on a dev file with the gold tags and features,
// or with --tagged-by those a model's tagger and morphologizer give (as in use): LEMMA on
// all words and on words whose form the training file lacks. With --cases, also prints the
// lemma of each "form<TAB>UPOS<TAB>FEATS" line of a file (FEATS may be "_").
//   bench_lemmatizer TRAIN.conllu DEV.conllu [--lexicon FILE] [--cases FILE] [--errors N]
//                    [--tagged-by MODEL_DIR]
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "base/conllu.h"
#include "base/lexicon.h"
#include "lemmatizer/attribute_ruler.h"
#include "lemmatizer/lemmatizer.h"
#include "model/predicted_tags.h"
#include "morphologizer/morphologizer.h"
#include "tagger/tagger.h"
#include "parlune/nlp.h"

using namespace parlune;
using namespace parlune::detail;

namespace {

Token word(const std::string& form, const std::string& upos, const std::string& tag,
           const std::string& feats) {
  Token t;
  t.text = form;
  t.pos = upos;
  t.tag = tag;
  t.morph = feats == "_" ? "" : feats;
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: bench_lemmatizer TRAIN.conllu DEV.conllu [--lexicon FILE] "
                 "[--cases FILE] [--errors N] [--tagged-by MODEL_DIR]\n";
    return 2;
  }
  std::string lexicon_path, cases_path, model_dir;
  size_t errors = 0;
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string opt = argv[i];
    if (opt == "--lexicon") lexicon_path = argv[i + 1];
    else if (opt == "--cases") cases_path = argv[i + 1];
    else if (opt == "--tagged-by") model_dir = argv[i + 1];
    else if (opt == "--errors") errors = std::strtoul(argv[i + 1], nullptr, 10);
  }
  try {
    const auto train = read_conllu_file(argv[1]);
    const auto gold_dev = read_conllu_file(argv[2]);
    const auto dev = model_dir.empty()
                         ? gold_dev
                         : with_predicted_tags(gold_dev, model_dir,
                                               {Tagger::kName, AttributeRuler::kName,
                                                Morphologizer::kName});
    Lexicon lexicon;
    if (!lexicon_path.empty()) lexicon = Lexicon::read_file(lexicon_path);
    const auto lem = Lemmatizer::train(train, dev, lexicon, std::cerr);
    std::set<std::string> seen;
    // The cases take the fine tag most frequent with their UPOS and FEATS in training.
    std::map<std::string, std::map<std::string, size_t>> tags;
    for (const auto& s : train)
      for (const auto& line : s.lines)
        if (line.kind == ConlluLine::Kind::Word) {
          seen.insert(line.cols[FORM]);
          tags[line.cols[UPOS] + "\t" + line.cols[FEATS]][fine_tag(line)]++;
          tags[line.cols[UPOS]][fine_tag(line)]++;
        }
    auto tag_of = [&tags](const std::string& upos, const std::string& feats) {
      auto it = tags.find(upos + "\t" + feats);
      if (it == tags.end()) it = tags.find(upos);
      if (it == tags.end()) return std::string();
      auto best = it->second.begin();
      for (auto t = it->second.begin(); t != it->second.end(); ++t)
        if (t->second > best->second) best = t;
      return best->first;
    };
    size_t total = 0, correct = 0, unseen = 0, unseen_correct = 0;
    for (size_t k = 0; k < dev.size(); ++k) {
      Doc doc;
      std::vector<const ConlluLine*> lines, gold_lines;
      for (size_t l = 0; l < dev[k].lines.size(); ++l) {
        const ConlluLine& line = dev[k].lines[l];
        if (line.kind != ConlluLine::Kind::Word) continue;
        doc.tokens.push_back(
            word(line.cols[FORM], line.cols[UPOS], fine_tag(line), line.cols[FEATS]));
        lines.push_back(&line);
        gold_lines.push_back(&gold_dev[k].lines[l]);
      }
      lem->process(doc);
      for (size_t i = 0; i < lines.size(); ++i) {
        const ConlluLine& line = *lines[i];
        if (line.cols[LEMMA] == "_") continue;
        const bool ok = doc.tokens[i].lemma == line.cols[LEMMA];
        ++total;
        correct += ok;
        if (seen.count(line.cols[FORM])) continue;
        ++unseen;
        unseen_correct += ok;
        if (!ok && errors > 0) {
          --errors;
          std::cout << "error\t" << line.cols[FORM] << "\t" << gold_lines[i]->cols[UPOS] << "\t"
                    << line.cols[UPOS] << "\t" << line.cols[LEMMA] << "\t" << doc.tokens[i].lemma
                    << "\n";
        }
      }
    }
    std::cout.setf(std::ios::fixed);
    std::cout.precision(2);
    std::cout << "LEMMA all " << (total ? 100.0 * correct / total : 0) << " (" << total
              << " words) unseen " << (unseen ? 100.0 * unseen_correct / unseen : 0) << " ("
              << unseen << " words)\n";
    if (!cases_path.empty()) {
      std::ifstream in(cases_path);
      std::string line;
      while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string form, upos, feats = "_";
        if (!std::getline(fields, form, '\t') || !std::getline(fields, upos, '\t')) continue;
        std::getline(fields, feats, '\t');
        Doc doc;
        doc.tokens.push_back(word(form, upos, tag_of(upos, feats), feats));
        lem->process(doc);
        std::cout << "case\t" << form << "\t" << upos << "\t" << doc.tokens[0].lemma << "\n";
      }
    }
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}
