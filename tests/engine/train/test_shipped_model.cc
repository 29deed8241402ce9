// The shipped English model, scored on the UD English EWT test set of the shared folder
// beside the repository (../shared; from a git worktree, the nearest ancestor's shared/):
// its accuracy may not fall below the figures its meta.json reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "base/conllu.h"
#include "model/model_meta.h"
#include "parlune/evaluate.h"
#include "parlune/nlp.h"
#include "parlune/package.h"
#include "test_support.h"
#include "train/evaluation.h"

namespace fs = std::filesystem;

namespace {

const std::string kKey = parlune::test::model_key("en_core_web_sm");
// A real drop of a point must fail; the stored figures are rounded to two decimals.
constexpr double kAllowedDrop = 0.5;

const char* const kTestSet = "shared/ud/UD_English-EWT/test.conllu";

// The test set in the nearest ancestor folder of the source tree that holds it.
fs::path find_test_set(const fs::path& source) {
  for (fs::path dir = source.parent_path(); !dir.empty(); dir = dir.parent_path()) {
    if (fs::is_regular_file(dir / kTestSet)) return dir / kTestSet;
    if (dir == dir.parent_path()) break;
  }
  return {};
}

}  // namespace

TEST(ShippedModel, KeepsItsReportedAccuracyOnEwtTest) {
  const fs::path source = fs::absolute(PARLUNE_SOURCE_DIR).lexically_normal();
  const fs::path gold = find_test_set(source);
  ASSERT_FALSE(gold.empty()) << "The UD English EWT test set is missing: expected "
                             << (source.parent_path() / kTestSet)
                             << " (the shared folder beside the repository).";
  const fs::path package = source / "to_include" / "language_models" / (kKey + "-py3-none-any.whl");
  ASSERT_TRUE(fs::is_regular_file(package)) << package;

  parlune::test::TempDir dir;
  parlune::extract_package(package.string(), dir.path().string());
  const std::string model = (dir.path() / "en_core_web_sm" / kKey).string();
  const auto meta = parlune::detail::read_meta(model);
  const auto reported = nlohmann::json::parse(meta.accuracy_json).at("test");

  const auto nlp = parlune::Pipeline::load(model);
  const auto sentences = parlune::detail::read_conllu_file(gold.string());
  const auto a = parlune::detail::evaluate_tagging(*nlp, sentences);
  const auto raw = parlune::detail::evaluate_raw_text(*nlp, sentences);
  using parlune::Accuracy;
  // A meta.json without "words_f1" was written when split contractions counted as tokens:
  // its "token_f1" is the words figure.
  const bool scores_words = reported.contains("words_f1");
  struct Figure {
    const char* name;
    double measured;
  };
  std::vector<Figure> figures = {
      {"upos", Accuracy::percent(a.upos, a.words)},
      {"xpos", Accuracy::percent(a.xpos, a.words)},
      {"lemma", Accuracy::percent(a.lemma, a.words)},
      {"token_f1", scores_words ? raw.f1() : raw.words_f1()},
      {"raw_text_upos_f1", raw.upos_f1()},
  };
  if (scores_words) figures.push_back({"words_f1", raw.words_f1()});
  for (const auto& f : figures) {
    ASSERT_TRUE(reported.contains(f.name)) << f.name;
    const double stored = reported.at(f.name).get<double>();
    EXPECT_GE(f.measured, stored - kAllowedDrop)
        << f.name << ": " << f.measured << " on EWT test, meta.json reports " << stored;
    std::cout << f.name << " " << f.measured << " (meta.json " << stored << ")\n";
  }
}
