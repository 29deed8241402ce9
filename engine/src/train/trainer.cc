#include "train/trainer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <utility>

#include "base/conllu.h"
#include "base/platform.h"
#include "model/components.h"
#include "model/model_meta.h"
#include "parlune/nlp.h"
#include "tokenizer/tokenizer.h"
#include "train/evaluation.h"

namespace parlune::detail {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

void check_options(const TrainOptions& o) {
  if (o.lang.size() != 2 || o.lang[0] < 'a' || o.lang[0] > 'z' || o.lang[1] < 'a' ||
      o.lang[1] > 'z')
    throw Error("The language must be a two-letter ISO 639-1 code such as 'en', not '" + o.lang +
                "'.");
  if (o.name.compare(0, 2, o.lang) != 0 || o.name.find('-') != std::string::npos ||
      o.name.find_first_of("/\\ ") != std::string::npos)
    throw Error(
        "The model name must start with the language code and hold no '-', '/' or blank: '" +
        o.name + "'.");
  std::error_code ec;
  const fs::path out = platform::utf8_path(o.out_dir);
  if (fs::exists(out, ec) && !fs::is_directory(out, ec))
    throw Error("The output " + o.out_dir + " exists and is not a folder.");
  if (fs::is_directory(out, ec) && !fs::is_empty(out, ec) && !fs::exists(out / "meta.json", ec))
    throw Error("The output folder " + o.out_dir +
                " is not empty and holds no model; choose a new or empty folder.");
}

// "UD_English-EWT" for ".../UD_English-EWT/train.conllu".
std::string treebank_name(const std::string& path) {
  std::error_code ec;
  std::string name =
      platform::utf8_string(fs::absolute(platform::utf8_path(path), ec).parent_path().filename());
  return name.empty() ? "unknown" : name;
}

Json data_figures(const std::string& path, const std::vector<ConlluSentence>& sentences) {
  size_t words = 0;
  for (const auto& s : sentences) words += s.word_indexes().size();
  return {{"file", platform::utf8_string(platform::utf8_path(path).filename())},
          {"sentences", sentences.size()},
          {"tokens", words}};
}

double round2(double v) { return std::round(v * 100.0) / 100.0; }

Json accuracy_figures(const Pipeline& nlp, const std::vector<ConlluSentence>& gold) {
  const Accuracy a = evaluate_tagging(nlp, gold);
  Json j = {{"upos", round2(Accuracy::percent(a.upos, a.words))},
            {"xpos", round2(Accuracy::percent(a.xpos, a.words))},
            {"lemma", round2(Accuracy::percent(a.lemma, a.words))}};
  if (nlp.has_component("morphologizer")) j["feats"] = round2(Accuracy::percent(a.feats, a.words));
  bool has_text = !gold.empty();
  for (const auto& s : gold) has_text = has_text && !s.text().empty();
  if (has_text) {
    const RawScore raw = evaluate_raw_text(nlp, gold);
    j["token_f1"] = round2(raw.f1());
    j["words_f1"] = round2(raw.words_f1());
    j["raw_text_upos_f1"] = round2(raw.upos_f1());
    if (nlp.has_component("senter")) j["sentence_f1"] = round2(evaluate_sentences(nlp, gold).f1());
  }
  return j;
}

std::string describe(const ModelMeta& m, const std::string& treebank) {
  std::string parts;
  for (size_t i = 0; i < m.pipeline.size(); ++i)
    parts += (i ? (i + 1 == m.pipeline.size() ? " and " : ", ") : "") + m.pipeline[i];
  return "Tokenizer, " + parts + " trained on " + treebank + " by the Parlune engine " +
         m.engine_version + ".";
}

// Scores the model folder as written, loaded back like any user would, and writes the
// figures into its meta.json.
void write_accuracy(const std::string& dir, ModelMeta& meta,
                    const std::vector<ConlluSentence>& dev,
                    const std::vector<ConlluSentence>& test, std::ostream& log) {
  const auto nlp = Pipeline::load(dir);
  Json accuracy = {{"dev", accuracy_figures(*nlp, dev)}};
  if (!test.empty()) accuracy["test"] = accuracy_figures(*nlp, test);
  meta.accuracy_json = accuracy.dump();
  write_meta(dir, meta);
  log << "accuracy: " << accuracy.dump() << '\n';
}

}  // namespace

// The licence named in LICENSE.txt beside the training file, as a short name: the first known
// licence the text names, else its first line.
std::string license_of(const std::string& train_path) {
  std::ifstream in(platform::utf8_path(train_path).parent_path() / "LICENSE.txt");
  if (!in) return "unknown";
  std::string text(64 * 1024, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  // Lower case, one blank between words and none after a hyphen, so that names wrapped over
  // lines still match.
  std::string flat;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isspace(u)) {
      if (!flat.empty() && flat.back() != ' ' && flat.back() != '-') flat += ' ';
    } else {
      flat += static_cast<char>(std::tolower(u));
    }
  }
  static const std::pair<const char*, const char*> kNames[] = {
      {"attribution-noncommercial-sharealike 4.0", "CC BY-NC-SA 4.0"},
      {"by-nc-sa 4.0", "CC BY-NC-SA 4.0"},
      {"attribution-noncommercial-sharealike 3.0", "CC BY-NC-SA 3.0"},
      {"by-nc-sa 3.0", "CC BY-NC-SA 3.0"},
      {"attribution-sharealike 4.0", "CC BY-SA 4.0"},
      {"by-sa 4.0", "CC BY-SA 4.0"},
      {"attribution-sharealike 3.0", "CC BY-SA 3.0"},
      {"by-sa 3.0", "CC BY-SA 3.0"},
      {"attribution 4.0", "CC BY 4.0"},
      {"general public license for linguistic resources", "LGPL-LR"},
      {"gnu general public license version 3", "GNU GPL 3.0"},
  };
  size_t first = std::string::npos;
  std::string name;
  for (const auto& [phrase, short_name] : kNames) {
    const size_t at = flat.find(phrase);
    if (at < first) first = at, name = short_name;
  }
  if (!name.empty()) return name;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    const size_t start = line.find_first_not_of(" \t");
    if (start != std::string::npos) return line.substr(start);
  }
  return "unknown";
}

std::vector<std::string> default_pipeline(const std::string& /*lang*/) {
  // Every language: sentences, fine-grained tags, UPOS mapped from them, features chosen among
  // those seen with that UPOS, lemmas from form and tag.
  return {"senter", "tagger", "attribute_ruler", "morphologizer", "lemmatizer"};
}

void retrain_component(const TrainOptions& o, const std::string& name, std::ostream& log) {
  ModelMeta meta = read_meta(o.out_dir);
  if (std::find(meta.pipeline.begin(), meta.pipeline.end(), name) == meta.pipeline.end())
    throw Error("The model " + o.out_dir + " has no component '" + name + "'.");
  const auto train = read_conllu_file(o.train_path);
  const auto dev = read_conllu_file(o.dev_path);
  std::vector<ConlluSentence> test;
  if (!o.test_path.empty()) test = read_conllu_file(o.test_path);
  Lexicon lexicon;
  if (!o.lexicon_path.empty()) lexicon = Lexicon::read_file(o.lexicon_path);
  lexicon.lang = meta.lang;
  log << name << ": training\n";
  meta.labels[name] = train_component(name, train, dev, lexicon, o.out_dir, log);
  write_accuracy(o.out_dir, meta, dev, test, log);
}

}  // namespace parlune::detail

namespace parlune {

void train_model(const TrainOptions& o, std::ostream& log) {
  using namespace detail;
  check_options(o);
  const auto train = read_conllu_file(o.train_path);
  const auto dev = read_conllu_file(o.dev_path);
  std::vector<ConlluSentence> test;
  if (!o.test_path.empty()) test = read_conllu_file(o.test_path);
  if (train.empty()) throw Error("The training file " + o.train_path + " holds no sentences.");
  Lexicon lexicon;
  if (!o.lexicon_path.empty()) {
    lexicon = Lexicon::read_file(o.lexicon_path);
    log << "lexicon: " << lexicon.entries.size() << " entries\n";
  }
  lexicon.lang = o.lang;
  log << "training on " << train.size() << " sentences, " << dev.size()
      << " development sentences\n";

  std::error_code ec;
  fs::create_directories(platform::utf8_path(o.out_dir), ec);
  if (ec) throw Error("Could not create the model folder " + o.out_dir + ": " + ec.message() + ".");
  // Retraining into a model folder: drop the old model's files, so none outlives it.
  for (fs::directory_iterator it(platform::utf8_path(o.out_dir), ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    if ((p.extension() == ".bin" || p.filename() == "meta.json") && !it->is_directory(ec))
      fs::remove(p, ec);
  }
  if (ec) throw Error("Could not clear the model folder " + o.out_dir + ": " + ec.message() + ".");

  train_component(Tokenizer::kName, train, dev, lexicon, o.out_dir, log);

  ModelMeta meta;
  meta.name = o.name;
  meta.lang = o.lang;
  meta.engine_version = engine_version();
  meta.version = major_minor(engine_version()) + ".0";
  meta.pipeline = default_pipeline(o.lang);
  for (const auto& name : meta.pipeline) {
    log << name << ": training\n";
    meta.labels[name] = train_component(name, train, dev, lexicon, o.out_dir, log);
  }
  const std::string treebank = treebank_name(o.train_path);
  meta.description = describe(meta, treebank);
  meta.license = o.license.empty() ? license_of(o.train_path) : o.license;
  Json sources = Json::array();
  Json source = {{"name", treebank},
                 {"train", data_figures(o.train_path, train)},
                 {"dev", data_figures(o.dev_path, dev)}};
  if (!test.empty()) source["test"] = data_figures(o.test_path, test);
  sources.push_back(source);
  meta.sources_json = sources.dump();
  write_meta(o.out_dir, meta);

  write_accuracy(o.out_dir, meta, dev, test, log);
  log << "model written to " << o.out_dir << '\n';
}

}  // namespace parlune
