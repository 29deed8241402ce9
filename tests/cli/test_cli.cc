// Runs the parlune-nlp program and checks its output, messages and exit codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli_run.h"

namespace fs = std::filesystem;
using parlune::test::count_lines;
using parlune::test::read_file;
using parlune::test::Result;
using parlune::test::run;
using parlune::test::TempDir;
using parlune::test::write_file;

namespace {


}  // namespace

// The version command prints the engine version and a newline, and exits with 0.
TEST(Cli, Version) {
  const Result r = run({"version"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, parlune::engine_version() + "\n");
}

TEST(Cli, TrainPackageTagRoundTrip) {
  TempDir dir;
  // The model key names both the model folder and the wheel built from it.
  const std::string key = parlune::test::model_key("en_core_web_sm");
  const std::string model = dir / key;
  Result r = run({"train", "--lang", "en", "--name", "en_core_web_sm", "--train",
                  parlune::test::fixture("tiny/train.conllu"), "--dev",
                  parlune::test::fixture("tiny/dev.conllu"), "--out", model});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::exists(model + "/meta.json"));

  // The package command prints the path of the wheel it wrote.
  r = run({"package", "--model", model, "--out-dir", dir / "dist"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, dir / ("dist/" + key + "-py3-none-any.whl") + "\n");
  // The wheel must equal the prebuilt tiny package byte for byte, so training and packaging the
  // same data must give the same bytes every time.
  EXPECT_TRUE(read_file(dir / ("dist/" + key + "-py3-none-any.whl")) ==
              read_file(PARLUNE_TINY_PACKAGE));

  // Tags of a training sentence are certain; the second line checks blanks, SpaceAfter and a
  // multiword token (the treebank writes "It's" as a range).
  r = run({"tag", "--model", model, "--format", "text"},
          "The cat sat on the mat.\n\n  It's  raining\tagain .\n");
  ASSERT_EQ(r.code, 0) << r.err;
  // The first sentence is compared exactly, up to where the second sentence begins.
  EXPECT_EQ(r.out.substr(0, r.out.find("# sent_id = 2")),
            "# sent_id = 1\n# text = The cat sat on the mat.\n"
            "1\tThe\tthe\tDET\tDT\t_\t_\t_\t_\t_\n"
            "2\tcat\tcat\tNOUN\tNN\tNumber=Sing\t_\t_\t_\t_\n"
            "3\tsat\tsit\tVERB\tVBD\tMood=Ind|Tense=Past|VerbForm=Fin\t_\t_\t_\t_\n"
            "4\ton\ton\tADP\tIN\t_\t_\t_\t_\t_\n"
            "5\tthe\tthe\tDET\tDT\t_\t_\t_\t_\t_\n"
            "6\tmat\tmat\tNOUN\tNN\tNumber=Sing\t_\t_\t_\tSpaceAfter=No\n"
            "7\t.\t.\tPUNCT\t.\t_\t_\t_\t_\t_\n\n");
  std::vector<std::string> forms_and_misc;
  std::istringstream second(r.out.substr(r.out.find("# sent_id = 2")));
  // Comment lines of the second sentence are kept whole. Each word line is cut down to its ID,
  // form and MISC column.
  for (std::string line; std::getline(second, line);) {
    if (line.empty()) continue;
    if (line[0] == '#') {
      forms_and_misc.push_back(line);
      continue;
    }
    std::vector<std::string> cols;
    std::istringstream fields(line);
    for (std::string f; std::getline(fields, f, '\t');) cols.push_back(f);
    ASSERT_EQ(cols.size(), 10u) << line;
    // Range lines such as "1-2" carry no tags, so only plain word lines must have an XPOS in
    // column index 4.
    if (cols[0].find('-') == std::string::npos) {
      EXPECT_NE(cols[4], "_") << line;  // every word tagged
    }
    forms_and_misc.push_back(cols[0] + " " + cols[1] + " " + cols[9]);
  }
  // The text comment drops the leading blanks but keeps the double blank and the tab. No word gets
  // SpaceAfter=No, because each is followed by a space or ends the line.
  EXPECT_EQ(forms_and_misc, (std::vector<std::string>{
                                "# sent_id = 2", "# text = It's  raining\tagain .", "1-2 It's _",
                                "1 It _", "2 's _", "3 raining _", "4 again _", "5 . _"}));
}

TEST(Cli, TagTextWritesMultiwordTokensAsRanges) {
  // The words of "du" and "au" are tagged, lemmatized and given features; a capital "Du"
  // gives "De".
  const Result r = run({"tag", "--model", PARLUNE_TINY_MWT_MODEL, "--format", "text"},
                       "Le chat mange du pain.\nDu pain tombe au parc.\n");
  ASSERT_EQ(r.code, 0) << r.err;
  // "du" splits into de and le, and "au" into à and le. Each range line carries only its form, and
  // the capital "Du" gives the word "De".
  EXPECT_EQ(r.out,
            "# sent_id = 1\n# text = Le chat mange du pain.\n"
            "1\tLe\tle\tDET\tDET\tDefinite=Def|Gender=Masc|Number=Sing\t_\t_\t_\t_\n"
            "2\tchat\tchat\tNOUN\tNOUN\tGender=Masc|Number=Sing\t_\t_\t_\t_\n"
            "3\tmange\tmanger\tVERB\tVERB\tMood=Ind|Number=Sing|Person=3|Tense=Pres\t_\t_\t_\t_\n"
            "4-5\tdu\t_\t_\t_\t_\t_\t_\t_\t_\n"
            "4\tde\tde\tADP\tADP\t_\t_\t_\t_\t_\n"
            "5\tle\tle\tDET\tDET\tDefinite=Def|Gender=Masc|Number=Sing\t_\t_\t_\t_\n"
            "6\tpain\tpain\tNOUN\tNOUN\tGender=Masc|Number=Sing\t_\t_\t_\tSpaceAfter=No\n"
            "7\t.\t.\tPUNCT\tPUNCT\t_\t_\t_\t_\t_\n\n"
            "# sent_id = 2\n# text = Du pain tombe au parc.\n"
            "1-2\tDu\t_\t_\t_\t_\t_\t_\t_\t_\n"
            "1\tDe\tde\tADP\tADP\t_\t_\t_\t_\t_\n"
            "2\tle\tle\tDET\tDET\tDefinite=Def|Gender=Masc|Number=Sing\t_\t_\t_\t_\n"
            "3\tpain\tpain\tNOUN\tNOUN\tGender=Masc|Number=Sing\t_\t_\t_\t_\n"
            "4\ttombe\ttomber\tVERB\tVERB\tMood=Ind|Number=Sing|Person=3|Tense=Pres\t_\t_\t_\t_\n"
            "5-6\tau\t_\t_\t_\t_\t_\t_\t_\t_\n"
            "5\tà\tà\tADP\tADP\t_\t_\t_\t_\t_\n"
            "6\tle\tle\tDET\tDET\tDefinite=Def|Gender=Masc|Number=Sing\t_\t_\t_\t_\n"
            "7\tparc\tparc\tNOUN\tNOUN\tGender=Masc|Number=Sing\t_\t_\t_\tSpaceAfter=No\n"
            "8\t.\t.\tPUNCT\tPUNCT\t_\t_\t_\t_\t_\n\n");
}

TEST(Cli, TagTextReadsByteOrderMarkAndCrLf) {
  // The input opens with a UTF-8 byte order mark and has CRLF line ends and a line holding only a
  // blank. The mark must not show up in the text comment.
  Result r = run({"tag", "--model", PARLUNE_TINY_MODEL, "--format", "text"},
                 "\xEF\xBB\xBFThe cat sat on the mat.\r\n \r\nBirds fly south in winter.\r\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("# sent_id = 1\n# text = The cat sat on the mat.\n1\tThe\t"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("# sent_id = 2\n# text = Birds fly south in winter.\n"), std::string::npos)
      << r.out;
  // The blank-only line makes no third sentence.
  EXPECT_EQ(r.out.find("# sent_id = 3"), std::string::npos)
      << r.out;  // the blank line is no sentence
  // Empty input gives empty output and exit code 0.
  r = run({"tag", "--model", PARLUNE_TINY_MODEL, "--format", "text"}, "");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "");
}

// A line far longer than a piece is tagged in pieces cut after sentence ends: every word once,
// in order, each piece a sentence of its own; with several threads the same output.
TEST(Cli, TagTextCutsALongLineIntoPieces) {
  std::string line;
  const std::string sentence = "The cat sat on the mat. ";
  while (line.size() < 300 * 1024) line += sentence;
  const std::string input = "Short line.\n" + line + "\nLast line.\n";
  Result r = run({"tag", "--model", PARLUNE_TINY_MODEL, "--format", "text"}, input);
  ASSERT_EQ(r.code, 0) << r.err;
  std::istringstream out(r.out);
  std::string row, words;
  size_t sentences = 0;
  // Counts "# text = " comments as sentences and gathers the form column of each word line into
  // one string.
  while (std::getline(out, row)) {
    if (row.rfind("# text = ", 0) == 0) ++sentences;
    if (row.empty() || row[0] == '#') continue;
    // The form is the second column, between the first and second tabs.
    const size_t from = row.find('\t') + 1;
    words += row.substr(from, row.find('\t', from) - from) + " ";
  }
  std::string expected = "Short line . ";
  for (size_t i = 0; i < line.size() / sentence.size(); ++i)
    expected += "The cat sat on the mat . ";
  expected += "Last line . ";
  EXPECT_EQ(words, expected);
  // Every copy is a sentence; a cut between pieces may end one more.
  const size_t copies = line.size() / sentence.size();
  EXPECT_GE(sentences, 2 + copies);
  // The cut pieces may add sentence ends. For 307200 bytes, 2 * 307200 / 65536 is 9 in integer
  // division, so at most 2 + 12800 + 9 + 1 sentences.
  EXPECT_LE(sentences, 2 + copies + 2 * line.size() / (64 * 1024) + 1);
  // Three threads must give byte-identical output.
  EXPECT_EQ(
      run({"tag", "--model", PARLUNE_TINY_MODEL, "--format", "text", "--threads", "3"}, input).out,
      r.out);
}

TEST(Cli, TagConlluKeepsTokensAndCopiesTheRest) {
  TempDir dir;
  // The input carries a wrong lemma and UPOS on "Do", heads, relations, DEPS and MISC values, and
  // "Mood=Imp" on "touch".
  const std::string input =
      "# sent_id = x1\n# text = Don't touch the stove!\n"
      "1-2\tDon't\t_\t_\t_\t_\t_\t_\t_\t_\n"
      "1\tDo\tWRONG\tX\tX\t_\t3\taux\t3:aux\t_\n"
      "2\tn't\t_\t_\t_\t_\t3\tadvmod\t_\t_\n"
      "3\ttouch\t_\t_\t_\tMood=Imp\t0\troot\t_\t_\n"
      "4\tthe\t_\t_\t_\t_\t5\tdet\t_\t_\n"
      "5\tstove\t_\t_\t_\t_\t3\tobj\t_\tSpaceAfter=No\n"
      "6\t!\t_\t_\t_\t_\t3\tpunct\t_\t_\n\n";
  write_file(dir / "in.conllu", input);
  const Result r = run({"tag", "--model", PARLUNE_TINY_MODEL, "--format", "conllu", "--input",
                        dir / "in.conllu", "--output", dir / "out.conllu"});
  ASSERT_EQ(r.code, 0) << r.err;
  // With --output, nothing is written to standard output.
  EXPECT_EQ(r.out, "");
  // Lemma, UPOS, XPOS and FEATS are replaced, so "touch" gets VerbForm=Inf in place of Mood=Imp.
  // IDs, forms, the range line, heads, relations, DEPS and MISC are copied as they were.
  EXPECT_EQ(read_file(dir / "out.conllu"),
            "# sent_id = x1\n# text = Don't touch the stove!\n"
            "1-2\tDon't\t_\t_\t_\t_\t_\t_\t_\t_\n"
            "1\tDo\tdo\tAUX\tVBP\tMood=Ind|Tense=Pres|VerbForm=Fin\t3\taux\t3:aux\t_\n"
            "2\tn't\tnot\tPART\tRB\t_\t3\tadvmod\t_\t_\n"
            "3\ttouch\ttouch\tVERB\tVB\tVerbForm=Inf\t0\troot\t_\t_\n"
            "4\tthe\tthe\tDET\tDT\t_\t5\tdet\t_\t_\n"
            "5\tstove\tstove\tNOUN\tNN\tNumber=Sing\t3\tobj\t_\tSpaceAfter=No\n"
            "6\t!\t!\tPUNCT\t.\t_\t3\tpunct\t_\t_\n\n");
}

TEST(Cli, Evaluate) {
  const Result r = run({"evaluate", "--model", PARLUNE_TINY_MODEL, "--gold",
                        parlune::test::fixture("tiny/train.conllu")});
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* line : {"UPOS accuracy: ", "XPOS accuracy: ", "LEMMA accuracy: ", "tokens/s: "})
    EXPECT_NE(r.out.find(line), std::string::npos) << line;
  // The training data itself is tagged almost perfectly.
  const double upos = std::stod(r.out.substr(r.out.find("UPOS accuracy: ") + 15));
  EXPECT_GT(upos, 95.0) << r.out;
}

TEST(Cli, ErrorsGiveOneLineAndNonZeroExit) {
  TempDir dir;
  // The word line, the file's second line, has three columns.
  write_file(dir / "bad.conllu", "# text = a\n1\ta\t_\n\n");
  // In the second line "bro" fills bytes 1 to 3, and the error names byte 4, counted from one.
  write_file(dir / "bad.txt", "fine\nbro\xC3\x28ken\n");
  const std::string model = PARLUNE_TINY_MODEL;
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int code;
    std::string message;
  } cases[] = {
      {"no command", {}, 2, "a command is needed"},
      {"unknown command", {"frobnicate"}, 2, "unknown command 'frobnicate'"},
      {"unknown option",
       {"tag", "--model", model, "--format", "text", "--colour", "red"},
       2,
       "unknown option --colour"},
      {"missing option", {"tag", "--model", model}, 2, "missing option --format"},
      {"bad format",
       {"tag", "--model", model, "--format", "xml"},
       2,
       "--format must be 'conllu' or 'text'"},
      {"option without value", {"evaluate", "--model"}, 2, "option --model needs a value"},
      {"missing model",
       {"tag", "--model", dir / "nope", "--format", "text"},
       1,
       "The model folder " + (dir / "nope") + " does not exist."},
      {"missing input",
       {"tag", "--model", model, "--format", "text", "--input", dir / "nope.txt"},
       1,
       "Cannot open " + (dir / "nope.txt")},
      {"malformed CoNLL-U",
       {"tag", "--model", model, "--format", "conllu", "--input", dir / "bad.conllu"},
       1,
       dir / "bad.conllu" + ":2: a word line must have 10 tab-separated columns"},
      {"invalid UTF-8",
       {"tag", "--model", model, "--format", "text", "--input", dir / "bad.txt"},
       1,
       dir / "bad.txt" + ":2: invalid UTF-8 at byte 4 of the line"},
      {"evaluate malformed",
       {"evaluate", "--model", model, "--gold", dir / "bad.conllu"},
       1,
       dir / "bad.conllu" + ":2:"},
      {"package missing model",
       {"package", "--model", dir / "nope", "--out-dir", dir / "o"},
       1,
       "meta.json is missing"},
      {"train bad language",
       {"train", "--lang", "xyz", "--name", "xyz", "--train", "a", "--dev", "b", "--out",
        dir / "m"},
       1,
       "The language must be"},
  };
  // Usage errors exit with 2 and the other failures with 1. Either way there is exactly one line
  // on standard error, starting with "parlune-nlp: " and containing the case's message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = run(c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(count_lines(r.err), 1u) << r.err;
    EXPECT_EQ(r.err.rfind("parlune-nlp: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST(Cli, FailedTagLeavesNoOutputFile) {
  TempDir dir;
  write_file(dir / "bad.txt", "good line\n\xFF\n");
  const Result r = run({"tag", "--model", PARLUNE_TINY_MODEL, "--format", "text", "--input",
                        dir / "bad.txt", "--output", dir / "out.conllu"});
  EXPECT_EQ(r.code, 1);
  // Neither the output file nor a file named with ".partial" appended may remain after the
  // failure.
  EXPECT_FALSE(fs::exists(dir / "out.conllu"));
  EXPECT_FALSE(fs::exists(dir / "out.conllu.partial"));
}

TEST(Cli, EveryCommandHasHelp) {
  for (const std::string command : {"version", "train", "package", "tag", "evaluate"}) {
    SCOPED_TRACE(command);
    for (const char* flag : {"--help", "-h"}) {
      // Both flags print the usage on standard output, exit with 0 and leave standard error empty.
      const Result r = run({command, flag});
      EXPECT_EQ(r.code, 0) << r.err;
      EXPECT_EQ(r.out.rfind("usage: parlune-nlp " + command, 0), 0u) << r.out;
      EXPECT_EQ(r.err, "");
    }
  }
  // After other options too; the usage of tag names the input's forms and the output.
  const Result r = run({"tag", "--model", PARLUNE_TINY_MODEL, "--help"});
  EXPECT_EQ(r.code, 0) << r.err;
  for (const char* part : {"--format", "the form of the INPUT", "--output-format",
                           "PACKAGE.whl", "--threads N"})
    EXPECT_NE(r.out.find(part), std::string::npos) << part;
  // Help with no command shows the usage of every command.
  const Result all = run({"--help"});
  EXPECT_EQ(all.code, 0);
  EXPECT_NE(all.out.find("parlune-nlp tag --model MODEL_DIR|PACKAGE.whl"), std::string::npos);
}

TEST(Cli, ModelPackageFileServesAsModel) {
  const std::string text = "The cat sat on the mat.\n";
  const Result folder = run({"tag", "--model", PARLUNE_TINY_MODEL, "--format", "text"}, text);
  const Result package = run({"tag", "--model", PARLUNE_TINY_PACKAGE, "--format", "text"}, text);
  ASSERT_EQ(package.code, 0) << package.err;
  // A model packed as a wheel tags exactly as the folder it came from.
  EXPECT_EQ(package.out, folder.out);
  const Result scores = run({"evaluate", "--model", PARLUNE_TINY_PACKAGE, "--gold",
                             parlune::test::fixture("tiny/dev.conllu")});
  EXPECT_EQ(scores.code, 0) << scores.err;

  TempDir dir;
  write_file(dir / "broken.whl", "not a zip archive");
  // A missing wheel and a file that is not a zip both fail with code 1 and one error line naming
  // the path.
  for (const std::string& bad : {dir / "missing.whl", dir / "broken.whl"}) {
    const Result r = run({"tag", "--model", bad, "--format", "text"}, text);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(count_lines(r.err), 1u) << r.err;
    EXPECT_NE(r.err.find(bad), std::string::npos) << r.err;
  }
}

// File names beyond ASCII, paths in the system's own form (on Windows with backslashes after a
// drive letter) and CRLF line ends: a model folder, its package and the input read as usual.
TEST(Cli, NonAsciiNativePathsAndCrLfInput) {
  TempDir dir;
  // make_preferred turns separators into the system's own, which gives backslashes on Windows.
  const auto native = [](const std::string& path) {
    return fs::u8path(path).make_preferred().u8string();
  };
  // The folder name has non-ASCII UTF-8 bytes and a space.
  const std::string folder = dir / "Mod\xC3\xA8le \xE6\xA8\xA1\xE5\x9E\x8B";
  fs::create_directories(fs::u8path(folder));
  fs::copy(fs::u8path(PARLUNE_TINY_MODEL), fs::u8path(folder + "/mod\xC3\xA8le"),
           fs::copy_options::recursive);
  fs::copy_file(fs::u8path(PARLUNE_TINY_PACKAGE), fs::u8path(folder + "/\xC3\xBC.whl"));
  const std::string lf = "The cat sat on the mat.\nBirds fly south in winter.\n";
  // The file uses CRLF ends, while the expected output comes from the same text with LF ends read
  // from standard input.
  write_file(folder + "/t\xC3\xA9xt.txt", "The cat sat on the mat.\r\nBirds fly south in winter.\r\n");
  const Result expected = run({"tag", "--model", PARLUNE_TINY_MODEL, "--format", "text"}, lf);
  ASSERT_EQ(expected.code, 0) << expected.err;
  for (const std::string& model : {folder + "/mod\xC3\xA8le", folder + "/\xC3\xBC.whl"}) {
    SCOPED_TRACE(model);
    const Result r = run({"tag", "--model", native(model), "--format", "text", "--input",
                          native(folder + "/t\xC3\xA9xt.txt")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, expected.out);
    // Written to a non-ASCII output path, the file must hold what standard output held before.
    const Result to_file = run({"tag", "--model", native(model), "--format", "text", "--output",
                                native(folder + "/\xC3\xB6ut.conllu")},
                               lf);
    ASSERT_EQ(to_file.code, 0) << to_file.err;
    EXPECT_EQ(read_file(folder + "/\xC3\xB6ut.conllu"), expected.out);
  }
}

namespace {

// Sentences of the tiny treebank repeated: several batches for the worker threads.
std::string many_sentences(const std::string& path, int copies) {
  const std::string one = read_file(parlune::test::fixture(path));
  std::string all;
  for (int i = 0; i < copies; ++i) all += one;
  return all;
}

// Four lines, one empty and one with leading blanks, repeated so the text spans many sentences.
std::string text_lines(int copies) {
  std::string text;
  for (const char* line :
       {"The cat sat on the mat.", "", "  It's  raining\tagain .", "Birds fly south in winter."})
    text += std::string(line) + "\n";
  std::string all;
  for (int i = 0; i < copies; ++i) all += text;
  return all;
}

}  // namespace

TEST(Cli, ThreadsGiveTheOutputOfOneThreadInOrder) {
  struct Case {
    const char* format;
    std::string input;
    int code;
  } cases[] = {
      {"text", text_lines(400), 0},
      {"conllu", many_sentences("tiny/train.conllu", 20), 0},
      {"text", text_lines(300) + "bro\xC3\x28ken\n" + text_lines(10), 1},  // fails mid-way
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + ", " + std::to_string(c.input.size()) + " bytes");
    const auto tag = [&](const char* threads) {
      return run({"tag", "--model", PARLUNE_TINY_MODEL, "--format", c.format, "--threads", threads},
                 c.input);
    };
    const Result one = tag("1");
    EXPECT_EQ(one.code, c.code) << one.err;
    // More than 1000 output lines make sure the work spans several batches.
    EXPECT_GT(count_lines(one.out), 1000u);
    for (const char* threads : {"2", "3", "8"}) {
      const Result many = tag(threads);
      EXPECT_EQ(many.code, one.code);
      // EXPECT_TRUE with == rather than EXPECT_EQ keeps a failure from printing the large outputs.
      EXPECT_TRUE(many.out == one.out) << threads << " threads";
      EXPECT_EQ(many.err, one.err);
    }
    // The default is the number of cores.
    EXPECT_TRUE(run({"tag", "--model", PARLUNE_TINY_MODEL, "--format", c.format}, c.input).out ==
                one.out);
  }
  // Zero, a negative number, a word, a value that is too large and a fraction are each refused
  // with code 2.
  for (const char* bad : {"0", "-1", "two", "1025", "1.5"}) {
    const Result r =
        run({"tag", "--model", PARLUNE_TINY_MODEL, "--format", "text", "--threads", bad}, "a\n");
    EXPECT_EQ(r.code, 2) << bad;
    EXPECT_NE(r.err.find("--threads must be a whole number"), std::string::npos) << r.err;
  }
}
