// Component files through the registry: saved and loaded back unchanged, and damaged
// payloads never crash (the damaged files of a whole model: test_model_files.cc).
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "lemmatizer/attribute_ruler.h"
#include "lemmatizer/lemmatizer.h"
#include "model/components.h"
#include "morphologizer/morphologizer.h"
#include "parlune/nlp.h"
#include "senter/senter.h"
#include "tagger/tagger.h"
#include "test_support.h"
#include "test_tiny_treebank.h"

using namespace parlune::detail;
using parlune::test::make_doc;
using parlune::test::TempDir;

namespace {

const char* const kNames[] = {Tagger::kName, AttributeRuler::kName, Lemmatizer::kName,
                              Morphologizer::kName, Senter::kName};

// The components trained on the tiny treebank, saved into `dir`.
void save_tiny_components(const std::string& dir) {
  std::ostringstream log;
  auto treebank = parlune::test::tiny_treebank();
  for (const char* name : kNames) train_component(name, treebank, treebank, {}, dir, log);
}

}  // namespace

TEST(ComponentFiles, SavedComponentLoadsBackUnchanged) {
  TempDir dir;
  save_tiny_components(dir.path().u8string());
  for (const char* name : kNames) {
    auto loaded = load_component(name, dir.path().u8string());
    EXPECT_EQ(loaded->name(), name);
    TempDir again;
    save_component(*loaded, again.path().u8string());
    EXPECT_EQ(parlune::test::read_file(component_file(again.path().u8string(), name)),
              parlune::test::read_file(component_file(dir.path().u8string(), name)));
  }
}

// With the checksum off, corrupted payloads must be rejected or loaded, never crash.
TEST(ComponentFiles, CorruptedPayloadsNeverCrash) {
  TempDir dir;
  save_tiny_components(dir.path().u8string());
  std::mt19937 rng(7);
  for (const std::string name : kNames) {
    const std::string file = name + ".bin";
    const std::string good = parlune::test::read_file(component_file(dir.path().u8string(), name));
    const size_t header = 20, trailer = 4;
    for (int round = 0; round < 300; ++round) {
      std::string image = good;
      int flips = 1 + static_cast<int>(rng() % 4);
      for (int f = 0; f < flips; ++f) {
        size_t at = header + rng() % (image.size() - header - trailer);
        image[at] = static_cast<char>(rng());
      }
      try {
        auto component = read_component_image(name, image, file, false);
        Doc doc = make_doc({"The", "dogs", " ", "ran", "to", "Xyzzy", "."});
        doc.tokens[1].tag = "NNS";
        component->process(doc);
        // Loaded: it annotates the words it was given, no more and no fewer.
        ASSERT_EQ(doc.tokens.size(), 7u) << name << " round " << round;
        EXPECT_EQ(doc.tokens[5].text, "Xyzzy") << name << " round " << round;
      } catch (const parlune::Error& e) {
        EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
      }
    }
  }
}
