// parlune-nlp: train, package, run and evaluate models from the command line.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>

#include "base/platform.h"
#include "model_folder.h"
#include "options.h"
#include "tag_command.h"
#include "parlune/evaluate.h"
#include "parlune/nlp.h"
#include "parlune/package.h"
#include "parlune/train.h"

namespace {

using parlune::Error;
using parlune::cli::ModelFolder;
using parlune::cli::Options;
using parlune::cli::UsageError;

struct Command {
  const char* name;
  const char* usage;  // printed by "parlune-nlp NAME --help"
};

constexpr Command kCommands[] = {
    {"version", "usage: parlune-nlp version\n\nPrints the engine version.\n"},
    {"train",
     "usage: parlune-nlp train --lang CODE --name NAME --train T.conllu --dev D.conllu\n"
     "                         --out MODEL_DIR [--test TEST.conllu] [--lexicon LEXICON.tsv]\n"
     "                         [--license NAME]\n\n"
     "Trains a model on a CoNLL-U treebank and writes the model folder MODEL_DIR.\n"
     "  --lang   ISO 639-1 code of the language, e.g. en\n"
     "  --name   model name, e.g. en_core_web_sm\n"
     "  --train  training sentences; --dev: sentences for model selection only\n"
     "  --test   sentences only scored, their figures go into meta.json\n"
     "  --lexicon  optional word forms with a tag and a lemma per line (form<TAB>tag<TAB>lemma):\n"
     "           abbreviations, the tags a form can take, lemmas the treebank lacks\n"
     "  --license  licence of the training data for meta.json (default: the one named by\n"
     "           LICENSE.txt beside the training file)\n"},
    {"package",
     "usage: parlune-nlp package --model MODEL_DIR --out-dir DIR\n\n"
     "Writes the model package DIR/<key>-py3-none-any.whl of a model folder.\n"},
    {"tag",
     "usage: parlune-nlp tag --model MODEL_DIR|PACKAGE.whl --format conllu|text\n"
     "                       [--input FILE] [--output FILE] [--threads N]\n"
     "                       [FILE|FOLDER ...] [--files-from LIST] [--output-dir DIR]\n"
     "                       [--output-format conllu|vertical|tsv] [--paragraphs lines|blank]\n"
     "                       [--sent-id-prefix P] [--progress] [--resume]\n\n"
     "Tags a text, or many documents, and writes them with LEMMA, UPOS, XPOS and FEATS.\n"
     "  --model    a model folder, or a model package file (.whl) as the application ships it\n"
     "  --format   the form of the INPUT (the output is CoNLL-U unless --output-format says):\n"
     "             text    UTF-8 text, every non-empty line a paragraph that the model\n"
     "                     splits into sentences\n"
     "             conllu  CoNLL-U, its tokens kept as given\n"
     "  --input    the input file (default: standard input)\n"
     "  --output   the output file, in place only when all went well (default: standard "
     "output)\n"
     "  --threads  threads that tag (default: the number of cores); the output is the same\n"
     "             for any number\n"
     "Many documents:\n"
     "  FILE|FOLDER  documents to tag in this order; a folder gives the .txt files below it\n"
     "             in natural order (folders named \"tagged\" left out); each document\n"
     "             starts with \"# newdoc id = PATH\" (PATH as given, or below the folder)\n"
     "  --files-from LIST  documents named one a line in LIST (- for standard input)\n"
     "  --output-dir DIR  one output per document at its path below DIR (below its folder\n"
     "             for a folder's files), the extension .conllu, .vert or .tsv; sentence\n"
     "             numbers start at 1 in each\n"
     "Text input:\n"
     "  --output-format  conllu (default); vertical: a token a line (word, lemma, UPOS,\n"
     "             XPOS, FEATS) in <doc id>, <p>, <s id> and <mwt form> elements, XML\n"
     "             characters escaped; tsv: a header row, then rows of doc, sent_id, id,\n"
     "             word, lemma, UPOS, XPOS, FEATS, a blank line after each sentence\n"
     "  --paragraphs  lines: every line a paragraph (default); blank: paragraphs end at\n"
     "             blank lines and their lines are joined (hard-wrapped text)\n"
     "  --sent-id-prefix P  sentence ids P1, P2, ... (default: 1, 2, ...)\n"
     "Long runs:\n"
     "  --progress  documents, tokens, tokens/s and the share of the input read on standard\n"
     "             error (shown anyway when it is a terminal)\n"
     "  --resume   with --output-dir, skips documents whose output is there; with --output,\n"
     "             continues FILE.partial that an interrupted run (SIGINT, SIGTERM, SIGHUP)\n"
     "             left, to the same bytes as a run without a break\n"},
    {"evaluate",
     "usage: parlune-nlp evaluate --model MODEL_DIR|PACKAGE.whl --gold G.conllu\n\n"
     "Tags the words of G.conllu and prints UPOS, XPOS and LEMMA accuracy and tokens/s.\n"},
};

std::string usage() {
  std::string text = "usage: parlune-nlp COMMAND [OPTIONS]   (parlune-nlp COMMAND --help)\n\n";
  for (const Command& c : kCommands) {
    std::string first = c.usage;
    first = first.substr(7, first.find("\n\n") - 7);  // without "usage: "
    for (size_t at = first.find('\n'); at != std::string::npos; at = first.find('\n', at + 1))
      first.erase(at + 1, 5);  // continuation lines: the indent of "usage: " less two
    text += "  " + first + "\n";
  }
  return text;
}

bool asks_for_help(const std::vector<std::string>& args) {
  for (const auto& a : args)
    if (a == "--help" || a == "-h") return true;
  return false;
}

int train(const std::vector<std::string>& args) {
  Options o(args, {"lang", "name", "train", "dev", "out"}, {"test", "lexicon", "license"});
  parlune::TrainOptions t{
      o.get("lang"),        o.get("name"), o.get("train"),          o.get("dev"),
      o.get_or("test", ""), o.get("out"),  o.get_or("lexicon", ""), o.get_or("license", "")};
  parlune::train_model(t, std::cerr);
  return 0;
}

int package(const std::vector<std::string>& args) {
  Options o(args, {"model", "out-dir"});
  std::cout << parlune::write_package(o.get("model"), o.get("out-dir")) << '\n';
  return 0;
}

int evaluate(const std::vector<std::string>& args) {
  Options o(args, {"model", "gold"});
  const ModelFolder model(o.get("model"));
  const auto nlp = parlune::Pipeline::load(model.path());
  const auto a = parlune::evaluate_file(*nlp, o.get("gold"));
  using parlune::Accuracy;
  std::cout << std::fixed << std::setprecision(2)
            << "UPOS accuracy: " << Accuracy::percent(a.upos, a.words) << "%\n"
            << "XPOS accuracy: " << Accuracy::percent(a.xpos, a.words) << "%\n"
            << "LEMMA accuracy: " << Accuracy::percent(a.lemma, a.words) << "%\n";
  if (nlp->has_component("morphologizer"))
    std::cout << "UFeats accuracy: " << Accuracy::percent(a.feats, a.words) << "%\n";
  std::cout << std::setprecision(0) << "tokens: " << a.words << '\n'
            << "tokens/s: " << a.tokens_per_second() << '\n';
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  parlune::platform::use_byte_standard_streams();
  const std::vector<std::string> arguments = parlune::platform::utf8_arguments(argc, argv);
  if (arguments.size() < 2) {
    std::cerr << "parlune-nlp: a command is needed (see 'parlune-nlp --help')\n";
    return 2;
  }
  const std::string command = arguments[1];
  const std::vector<std::string> args(arguments.begin() + 2, arguments.end());
  try {
    if (command == "--help" || command == "-h" || command == "help") {
      std::cout << usage();
      return 0;
    }
    if (asks_for_help(args)) {
      for (const Command& c : kCommands) {
        if (command == c.name) {
          std::cout << c.usage;
          return 0;
        }
      }
    }
    if (command == "version") {
      if (!args.empty()) throw UsageError("'version' takes no options");
      std::cout << parlune::engine_version() << '\n';
      return 0;
    }
    if (command == "train") return train(args);
    if (command == "package") return package(args);
    if (command == "tag") return parlune::cli::tag_command(args);
    if (command == "evaluate") return evaluate(args);
    throw UsageError("unknown command '" + command + "'");
  } catch (const UsageError& e) {
    std::cerr << "parlune-nlp: " << e.what() << " (see 'parlune-nlp --help')\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "parlune-nlp: " << e.what() << '\n';
    return 1;
  }
}
