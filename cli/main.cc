// parlune-nlp: train, package, run and evaluate models from the command line.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>

#include "options.h"
#include "parlune/evaluate.h"
#include "parlune/nlp.h"
#include "parlune/package.h"
#include "parlune/tag_files.h"
#include "parlune/train.h"

namespace {

using parlune::Error;
using parlune::cli::Options;
using parlune::cli::UsageError;

constexpr const char* kUsage =
    "usage:\n"
    "  parlune-nlp version\n"
    "  parlune-nlp train    --lang CODE --name NAME --train T.conllu --dev D.conllu --out "
    "MODEL_DIR\n"
    "                       [--test TEST.conllu]\n"
    "  parlune-nlp package  --model MODEL_DIR --out-dir DIR\n"
    "  parlune-nlp tag      --model MODEL_DIR --format conllu|text [--input FILE] [--output FILE]\n"
    "  parlune-nlp evaluate --model MODEL_DIR --gold G.conllu\n";

int train(const std::vector<std::string>& args) {
  Options o(args, {"lang", "name", "train", "dev", "out"}, {"test"});
  parlune::TrainOptions t{o.get("lang"), o.get("name"),        o.get("train"),
                          o.get("dev"),  o.get_or("test", ""), o.get("out")};
  parlune::train_model(t, std::cerr);
  return 0;
}

int package(const std::vector<std::string>& args) {
  Options o(args, {"model", "out-dir"});
  std::cout << parlune::write_package(o.get("model"), o.get("out-dir")) << '\n';
  return 0;
}

// Writes through a file beside the target, renamed into place only when all went well.
class OutputFile {
 public:
  explicit OutputFile(std::string path) : path_(std::move(path)), partial_(path_ + ".partial") {
    out_.open(partial_, std::ios::binary | std::ios::trunc);
    if (!out_) throw Error("Could not write " + path_ + ".");
  }
  ~OutputFile() {
    if (!done_) {
      out_.close();
      std::remove(partial_.c_str());
    }
  }
  std::ostream& stream() { return out_; }
  void commit() {
    out_.close();
    std::error_code ec;
    if (out_) std::filesystem::rename(partial_, path_, ec);
    if (!out_ || ec) throw Error("Could not write " + path_ + ".");
    done_ = true;
  }

 private:
  std::string path_, partial_;
  std::ofstream out_;
  bool done_ = false;
};

int tag(const std::vector<std::string>& args) {
  Options o(args, {"model", "format"}, {"input", "output"});
  const std::string format = o.get("format");
  if (format != "conllu" && format != "text")
    throw UsageError("--format must be 'conllu' or 'text', not '" + format + "'");
  const auto nlp = parlune::Pipeline::load(o.get("model"));

  std::ifstream file;
  std::string input_name = "<stdin>";
  if (o.has("input")) {
    input_name = o.get("input");
    file.open(input_name, std::ios::binary);
    if (!file) throw Error("Cannot open " + input_name + ".");
  }
  std::istream& in = o.has("input") ? file : std::cin;

  auto run = [&](std::ostream& out) {
    if (format == "conllu")
      parlune::tag_conllu(*nlp, in, input_name, out);
    else
      parlune::tag_text(*nlp, in, input_name, out);
  };
  if (o.has("output")) {
    OutputFile out(o.get("output"));
    run(out.stream());
    out.commit();
  } else {
    run(std::cout);
    std::cout.flush();
    if (!std::cout) throw Error("Could not write the standard output.");
  }
  return 0;
}

int evaluate(const std::vector<std::string>& args) {
  Options o(args, {"model", "gold"});
  const auto nlp = parlune::Pipeline::load(o.get("model"));
  const auto a = parlune::evaluate_file(*nlp, o.get("gold"));
  using parlune::Accuracy;
  std::cout << std::fixed << std::setprecision(2)
            << "UPOS accuracy: " << Accuracy::percent(a.upos, a.words) << "%\n"
            << "XPOS accuracy: " << Accuracy::percent(a.xpos, a.words) << "%\n"
            << "LEMMA accuracy: " << Accuracy::percent(a.lemma, a.words) << "%\n";
  std::cout << std::setprecision(0) << "tokens: " << a.words << '\n'
            << "tokens/s: " << a.tokens_per_second() << '\n';
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  if (argc < 2) {
    std::cerr << "parlune-nlp: a command is needed (see 'parlune-nlp --help')\n";
    return 2;
  }
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  try {
    if (command == "version") {
      if (!args.empty()) throw UsageError("'version' takes no options");
      std::cout << parlune::engine_version() << '\n';
      return 0;
    }
    if (command == "train") return train(args);
    if (command == "package") return package(args);
    if (command == "tag") return tag(args);
    if (command == "evaluate") return evaluate(args);
    if (command == "--help" || command == "-h" || command == "help") {
      std::cout << kUsage;
      return 0;
    }
    throw UsageError("unknown command '" + command + "'");
  } catch (const UsageError& e) {
    std::cerr << "parlune-nlp: " << e.what() << " (see 'parlune-nlp --help')\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "parlune-nlp: " << e.what() << '\n';
    return 1;
  }
}
