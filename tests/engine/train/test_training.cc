#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>

#include "parlune/nlp.h"
#include "parlune/package.h"
#include "parlune/train.h"
#include "test_support.h"
#include "base/conllu.h"
#include "model/predicted_tags.h"
#include "parlune/evaluate.h"
#include "train/trainer.h"

namespace fs = std::filesystem;
using parlune::TrainOptions;
using parlune::test::read_file;
using parlune::test::TempDir;

namespace {

TrainOptions tiny_options(const std::string& out) {
  return {"en",
          "en_core_web_sm",
          parlune::test::fixture("tiny/train.conllu"),
          parlune::test::fixture("tiny/dev.conllu"),
          "",
          out,
          "",
          ""};
}

std::vector<std::string> files_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> zip_members(const std::string& path) {
  int error = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &error);
  EXPECT_NE(z, nullptr);
  std::vector<std::string> names;
  if (!z) return names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i)
    names.push_back(zip_get_name(z, i, 0));
  zip_discard(z);
  return names;
}

std::string train_error(const TrainOptions& o) {
  std::ostringstream log;
  try {
    parlune::train_model(o, log);
  } catch (const parlune::Error& e) {
    return e.what();
  }
  return "(no error)";
}

}  // namespace

TEST(Training, IsDeterministic) {
  TempDir dir;
  std::ostringstream log;
  parlune::train_model(tiny_options(dir / "a"), log);
  parlune::train_model(tiny_options(dir / "b"), log);
  const auto names = files_in(dir / "a");
  EXPECT_EQ(names, (std::vector<std::string>{"attribute_ruler.bin", "lemmatizer.bin", "meta.json",
                                             "morphologizer.bin", "senter.bin", "tagger.bin",
                                             "tokenizer.bin"}));
  EXPECT_EQ(files_in(dir / "b"), names);
  for (const auto& name : names)
    EXPECT_TRUE(read_file(dir / ("a/" + name)) == read_file(dir / ("b/" + name))) << name;
  // Training again into the same folder gives the same files too, and no stale ones.
  parlune::test::write_file(dir / "a/parser.bin", "old");
  parlune::train_model(tiny_options(dir / "a"), log);
  EXPECT_EQ(files_in(dir / "a"), names);
  for (const auto& name : names)
    EXPECT_TRUE(read_file(dir / ("a/" + name)) == read_file(dir / ("b/" + name))) << name;
}

// The lemmatizer chooses its options on dev words as the model tags them, so the accuracy it
// reports is the whole model's on dev (gold tokens), not the one gold tags would give.
TEST(Training, TheLemmatizerChoosesOnTheModelsOwnTags) {
  TempDir dir;
  std::ostringstream log;
  parlune::train_model(tiny_options(dir / "m"), log);
  const std::string text = log.str(), mark = "dev accuracy ";
  const size_t at = text.find(mark);
  ASSERT_NE(at, std::string::npos) << text;
  const double reported = std::stod(text.substr(at + mark.size()));

  const auto nlp = parlune::Pipeline::load(dir / "m");
  const auto dev = parlune::detail::read_conllu_file(parlune::test::fixture("tiny/dev.conllu"));
  const parlune::Accuracy model =
      parlune::evaluate_file(*nlp, parlune::test::fixture("tiny/dev.conllu"));
  EXPECT_NEAR(reported, parlune::Accuracy::percent(model.lemma, model.words), 1e-6);
  // The tiny model mistags some dev words, so gold tags would score otherwise.
  EXPECT_LT(model.upos, model.words);

  const auto tagged = parlune::detail::with_predicted_tags(
      dev, dir / "m", {"tagger", "attribute_ruler", "morphologizer"});
  ASSERT_EQ(tagged.size(), dev.size());
  for (size_t s = 0; s < dev.size(); ++s) {
    const auto tokens = nlp->tag_words(dev[s].words());
    const auto words = tagged[s].word_indexes();
    ASSERT_EQ(words.size(), tokens.size());
    for (size_t w = 0; w < words.size(); ++w) {
      const auto& cols = tagged[s].lines[words[w]].cols;
      EXPECT_EQ(cols[parlune::detail::UPOS], tokens[w].pos);
      EXPECT_EQ(cols[parlune::detail::XPOS], tokens[w].tag);
      EXPECT_EQ(cols[parlune::detail::FEATS], tokens[w].morph.empty() ? "_" : tokens[w].morph);
      EXPECT_EQ(cols[parlune::detail::LEMMA],
                dev[s].lines[words[w]].cols[parlune::detail::LEMMA]);
    }
  }
  // Without those components' files the sentences stay as they are.
  TempDir empty;
  const auto same =
      parlune::detail::with_predicted_tags(dev, empty.path().u8string(), {"tagger"});
  for (size_t s = 0; s < dev.size(); ++s)
    for (size_t l = 0; l < dev[s].lines.size(); ++l)
      EXPECT_EQ(same[s].lines[l].cols, dev[s].lines[l].cols);
}

TEST(Training, MetaDescribesTheModel) {
  const std::string meta = read_file(std::string(PARLUNE_TINY_MODEL) + "/meta.json");
  for (const char* part :
       {"\"name\": \"en_core_web_sm\"", "\"lang\": \"en\"", "\"license\": \"unknown\"",
        "\"dev\": {", "\"upos\":", "\"token_f1\":", "\"sentences\": 52", "\"_SP\""})
    EXPECT_NE(meta.find(part), std::string::npos) << part;
  EXPECT_NE(meta.find("\"version\": \"" + parlune::engine_version() + "\""), std::string::npos);
}

TEST(Training, LicenceIsReadFromTheTreebanksLicenseFile) {
  TempDir dir;
  const std::string train = dir / "train.conllu";
  EXPECT_EQ(parlune::detail::license_of(train), "unknown");
  const struct {
    const char* text;
    const char* licence;
  } cases[] = {
      {"Attribution-ShareAlike 4.0 International\n=====\n", "CC BY-SA 4.0"},
      {"Creative Commons BY-NC-SA 3.0\n", "CC BY-NC-SA 3.0"},
      // Wrapped in the middle of the name, after an introduction.
      {"This work is licensed under the Creative Commons Attribution-NonCommercial-\n"
       "ShareAlike 3.0 Generic License.\n",
       "CC BY-NC-SA 3.0"},
      {"  Lesser General Public License For Linguistic Resources\n\n Preamble\n", "LGPL-LR"},
      {"                    GNU GENERAL PUBLIC LICENSE\n                       Version 3, 29 June",
       "GNU GPL 3.0"},
      // Several treebanks: the first one named.
      {"X combines the following treebank(s).\n==== A\nCC BY-SA 3.0\n==== B\nCC BY-SA 4.0\n",
       "CC BY-SA 3.0"},
      {"\n  Some other terms.  \nMore.\n", "Some other terms."},
  };
  for (const auto& c : cases) {
    parlune::test::write_file(dir / "LICENSE.txt", c.text);
    EXPECT_EQ(parlune::detail::license_of(train), c.licence) << c.text;
  }
}

TEST(Training, BadOptionsAndDataAreRefused) {
  TempDir dir;
  fs::create_directories(dir / "busy");
  parlune::test::write_file(dir / "busy/notes.txt", "mine");
  parlune::test::write_file(dir / "bad.conllu", "# text = a\n1\ta\n\n");
  struct Case {
    const char* name;
    std::function<void(TrainOptions&)> change;
    std::string message;
  } cases[] = {
      {"language", [](TrainOptions& o) { o.lang = "english"; },
       "The language must be a two-letter"},
      {"name with dash", [](TrainOptions& o) { o.name = "en_core-web"; }, "The model name must"},
      {"name of another language", [](TrainOptions& o) { o.name = "de_core"; },
       "The model name must"},
      {"busy folder", [&](TrainOptions& o) { o.out_dir = dir / "busy"; },
       "is not empty and holds no model"},
      {"missing data", [&](TrainOptions& o) { o.train_path = dir / "none.conllu"; },
       "Cannot open " + (dir / "none.conllu")},
      {"malformed data", [&](TrainOptions& o) { o.dev_path = dir / "bad.conllu"; },
       dir / "bad.conllu" + ":2: a word line must have 10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrainOptions o = tiny_options(dir / "out");
    c.change(o);
    EXPECT_NE(train_error(o).find(c.message), std::string::npos) << train_error(o);
  }
  EXPECT_EQ(read_file(dir / "busy/notes.txt"), "mine");
}

TEST(Package, HoldsMetadataAndModelAndLoadsAfterUnpacking) {
  TempDir dir;
  const std::string path = parlune::write_package(PARLUNE_TINY_MODEL, dir / "out");
  const std::string key = parlune::test::model_key("en_core_web_sm");
  EXPECT_EQ(path, dir / ("out/" + key + "-py3-none-any.whl"));
  const auto members = zip_members(path);
  EXPECT_TRUE(std::is_sorted(members.begin(), members.end()));
  for (const std::string& m :
       {key + ".dist-info/METADATA", key + ".dist-info/RECORD", key + ".dist-info/WHEEL",
        "en_core_web_sm/" + key + "/meta.json", "en_core_web_sm/" + key + "/tokenizer.bin",
        "en_core_web_sm/" + key + "/tagger.bin"})
    EXPECT_NE(std::find(members.begin(), members.end(), m), members.end()) << m;

  parlune::extract_package(path, dir / "unpacked");
  const std::string model = dir / ("unpacked/en_core_web_sm/" + key);
  for (const auto& name : files_in(PARLUNE_TINY_MODEL))
    EXPECT_TRUE(read_file(model + "/" + name) ==
                read_file(std::string(PARLUNE_TINY_MODEL) + "/" + name))
        << name;
  const std::string record = read_file(dir / ("unpacked/" + key + ".dist-info/RECORD"));
  EXPECT_NE(record.find("en_core_web_sm/" + key + "/meta.json,sha256="), std::string::npos);
  EXPECT_NE(record.find(key + ".dist-info/RECORD,,\n"), std::string::npos);

  const auto nlp = parlune::Pipeline::load(model);
  const auto tokens = (*nlp)("The cat sat on the mat.");
  ASSERT_EQ(tokens.size(), 7u);
  EXPECT_EQ(tokens[1].tag, "NN");
  EXPECT_EQ(tokens[2].lemma, "sit");
}

TEST(Package, IsDeterministic) {
  TempDir dir;
  const std::string a = parlune::write_package(PARLUNE_TINY_MODEL, dir / "a");
  const std::string b = parlune::write_package(PARLUNE_TINY_MODEL, dir / "b");
  EXPECT_TRUE(read_file(a) == read_file(b));
  EXPECT_TRUE(read_file(a) == read_file(PARLUNE_TINY_PACKAGE));
}

TEST(Package, RefusesADamagedModel) {
  TempDir dir;
  const std::string model = parlune::test::copy_tiny_model(dir);
  fs::remove(model + "/lemmatizer.bin");
  EXPECT_THROW(parlune::write_package(model, dir / "out"), parlune::Error);
  EXPECT_FALSE(fs::exists(
      dir / ("out/" + parlune::test::model_key("en_core_web_sm") + "-py3-none-any.whl")));
}

// Links in a model folder (here one that points to itself) give the engine's error.
TEST(Package, ALinkLoopInTheModelFolderGivesAnError) {
  TempDir dir;
  const std::string model = parlune::test::copy_tiny_model(dir);
  std::error_code ec;
  fs::create_symlink("loop", model + "/loop", ec);
  if (ec) GTEST_SKIP() << "no symbolic links on this system: " << ec.message();
  try {
    parlune::write_package(model, dir / "out");
    ADD_FAILURE() << "no error";
  } catch (const parlune::Error& e) {
    EXPECT_NE(std::string(e.what()).find(model), std::string::npos) << e.what();
  }
  EXPECT_FALSE(fs::exists(
      dir / ("out/" + parlune::test::model_key("en_core_web_sm") + "-py3-none-any.whl")));
}
