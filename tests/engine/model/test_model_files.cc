/*
 * Damages copies of the tiny model and checks that Pipeline::load fails with a message naming the
 * damaged file and saying what is wrong with it. It also checks that meta.json from another engine
 * version is refused and that write_meta rejects bad fields. load_error turns a load into its
 * error text, and replace_in edits one stretch of a file in place. Every case starts from a fresh
 * TempDir copy, so no damage carries over into the next case.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "model/model_meta.h"
#include "parlune/nlp.h"
#include "test_support.h"

namespace fs = std::filesystem;
using parlune::test::read_file;
using parlune::test::write_file;

namespace {

// Only parlune::Error is caught; any other exception escapes and fails the test, and "(no error)"
// marks a load that succeeded.
std::string load_error(const std::string& model) {
  try {
    parlune::Pipeline::load(model);
  } catch (const parlune::Error& e) {
    return e.what();
  }
  return "(no error)";
}

// Only the first match is replaced. A failed ASSERT in this void helper returns from the helper,
// not from the test, so the test then loads the unchanged file.
void replace_in(const std::string& path, const std::string& from, const std::string& to) {
  std::string text = read_file(path);
  size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  write_file(path, text);
}

}  // namespace

// Every kind of damage to any component file of a model gives one error naming that file.
TEST(ModelFiles, EveryDamagedComponentFileIsNamed) {
  // Each damage has a name for the trace, a change made to the file at the given path, and a
  // phrase the error must contain.
  struct Damage {
    const char* name;
    std::function<void(const std::string&)> apply;
    const char* message;
  } damages[] = {
      {"missing", [](const std::string& p) { fs::remove(p); }, "is missing"},
      {"empty", [](const std::string& p) { write_file(p, ""); }, "is damaged"},
      {"truncated",
       [](const std::string& p) {
         std::string s = read_file(p);
         // A file of 1000 bytes keeps its first 500.
         write_file(p, s.substr(0, s.size() / 2));
       },
       "is damaged"},
      {"garbage",
       [](const std::string& p) { write_file(p, std::string(read_file(p).size(), 'x')); },
       "is damaged"},
      {"one byte changed",
       [](const std::string& p) {
         std::string s = read_file(p);
         // XOR with the nonzero 0x55 always changes the byte: 0x41 becomes 0x14.
         s[s.size() / 2] ^= 0x55;
         write_file(p, s);
       },
       "is damaged"},
      {"extra bytes", [](const std::string& p) { write_file(p, read_file(p) + "zz"); },
       "is damaged"},
      {"another component's file",
       [](const std::string& p) {
         const fs::path path(p);
         // Taking a different file when the target is tagger.bin keeps the source from being the
         // file just removed.
         const std::string other =
             path.filename() == "tagger.bin" ? "lemmatizer.bin" : "tagger.bin";
         // copy_file with default options fails if the destination exists, so the file is removed
         // first.
         fs::remove(path);
         fs::copy_file(path.parent_path() / other, path);
       },
       "is damaged"},
      {"a folder in its place",
       [](const std::string& p) {
         fs::remove(p);
         fs::create_directory(p);
       },
       "is not a regular file"},
  };
  // tokenizer.bin is damaged along with the trained components.
  for (const char* file : {"tokenizer.bin", "tagger.bin", "attribute_ruler.bin",
                           "morphologizer.bin", "lemmatizer.bin", "senter.bin"}) {
    for (const Damage& d : damages) {
      SCOPED_TRACE(std::string(file) + ": " + d.name);
      parlune::test::TempDir dir;
      const std::string model = parlune::test::copy_tiny_model(dir);
      const std::string path = model + "/" + file;
      d.apply(path);
      const std::string error = load_error(model);
      // The full path must appear, not only the file name.
      EXPECT_NE(error.find(path), std::string::npos) << error;
      EXPECT_NE(error.find(d.message), std::string::npos) << error;
    }
  }
}

TEST(ModelFiles, BrokenMetaIsNamed) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> apply;
    const char* message;
  } cases[] = {
      {"missing", [](const std::string& m) { fs::remove(m + "/meta.json"); },
       "meta.json is missing"},
      {"not JSON", [](const std::string& m) { write_file(m + "/meta.json", "{\"name\": "); },
       "meta.json is broken: it is not valid JSON"},
      {"not an object", [](const std::string& m) { write_file(m + "/meta.json", "[1, 2]"); },
       "meta.json is broken: it is not a JSON object"},
      {"no pipeline",
       [](const std::string& m) { replace_in(m + "/meta.json", "\"pipeline\"", "\"pipes\""); },
       "meta.json is broken: 'pipeline' is missing"},
      {"pipeline not a list",
       [](const std::string& m) {
         // The key stays but now holds 3, and the old list moves under "x", so the JSON is still
         // valid: "pipeline": [...] becomes "pipeline": 3, "x": [...].
         replace_in(m + "/meta.json", "\"pipeline\": [", "\"pipeline\": 3, \"x\": [");
       },
       "meta.json is broken: 'pipeline' is not a list"},
      {"a folder in its place",
       [](const std::string& m) {
         fs::remove(m + "/meta.json");
         fs::create_directory(m + "/meta.json");
       },
       "meta.json is not a regular file"},
      {"no name",
       [](const std::string& m) {
         // This relies on meta.json holding exactly this name text, so that replace_in finds it.
         replace_in(m + "/meta.json", "\"name\": \"en_core_web_sm\"", "\"name\": 7");
       },
       "meta.json is broken: 'name' is missing or not a text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    parlune::test::TempDir dir;
    const std::string model = parlune::test::copy_tiny_model(dir);
    c.apply(model);
    const std::string error = load_error(model);
    // The model path comes first, so every message must begin with "meta.json" right after it.
    EXPECT_NE(error.find(model + "/" + c.message), std::string::npos) << error;
  }
}

TEST(ModelFiles, ModelOfAnotherEngineVersionIsRefused) {
  // Models load in engines of their major.minor version only.
  const std::string series = parlune::test::engine_series();
  const std::string major = series.substr(0, series.find('.'));
  // For a series of "1.4", major is "1" and minor is 4. The cases are then "1.4.7", which loads
  // because only the last number differs, and "1.5.0", "1.3.0" and "2.0.0", which are refused.
  const int minor = std::stoi(series.substr(series.find('.') + 1));
  struct Case {
    std::string version;
    bool loads;
  } cases[] = {{series + ".7", true},
               {major + "." + std::to_string(minor + 1) + ".0", false},
               {major + "." + std::to_string(minor - 1) + ".0", false},
               {std::to_string(std::stoi(major) + 1) + ".0.0", false},
               {"0.9.0", false},
               {"garbage", false}};
  const std::string key = parlune::test::model_key("en_core_web_sm");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    parlune::test::TempDir dir;
    const std::string model = parlune::test::copy_tiny_model(dir);
    // The match is tied to the following "compatible" key, with a newline and four-space indent,
    // so only the engine version entry is changed; this depends on the exact layout of meta.json.
    replace_in(model + "/meta.json",
               "\"version\": \"" + parlune::engine_version() + "\",\n    \"compatible\"",
               "\"version\": \"" + c.version + "\",\n    \"compatible\"");
    const std::string error = load_error(model);
    if (c.loads) {
      EXPECT_EQ(error, "(no error)");
    } else {
      // The refusal is compared word for word and names the model by the key from model_key.
      EXPECT_EQ(error, "The model " + key + " was made for engine " + c.version +
                           "; this engine is " + parlune::engine_version() + ".");
    }
  }
}

TEST(ModelFiles, MissingFolderIsNamed) {
  parlune::test::TempDir dir;
  // The folder is never created, so the load must fail on the missing folder itself.
  const std::string model = dir / "nowhere";
  EXPECT_EQ(load_error(model), "The model folder " + model + " does not exist.");
}

// Writing meta.json fails with the engine's error, naming the file, whatever the fields hold.
TEST(ModelFiles, WritingBadMetaGivesErrorNamingTheFile) {
  struct Case {
    const char* name;
    std::function<void(parlune::detail::ModelMeta&)> change;
  } cases[] = {
      {"minor version too large",
       [](auto& m) { m.engine_version = "1.99999999999999999999999.0"; }},
      {"no version", [](auto& m) { m.engine_version = "latest"; }},
      {"sources not JSON", [](auto& m) { m.sources_json = "[{"; }},
      {"description not UTF-8", [](auto& m) { m.description = "caf\xe9"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    parlune::test::TempDir dir;
    const std::string model = parlune::test::copy_tiny_model(dir);
    // Only the changed field is bad; all the others come from a good copy, so the error belongs to
    // that one field.
    parlune::detail::ModelMeta meta = parlune::detail::read_meta(model);
    c.change(meta);
    try {
      parlune::detail::write_meta(model, meta);
      // Reaching this line means write_meta accepted the bad field.
      ADD_FAILURE() << "no error";
    } catch (const parlune::Error& e) {
      EXPECT_NE(std::string(e.what()).find(model + "/meta.json"), std::string::npos) << e.what();
    }
  }
}
