// parlune-nlp tag over corpora: many documents, output folders, the output formats, paragraphs,
// sentence ids, progress and resuming an interrupted run.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>

#include "cli_run.h"

namespace fs = std::filesystem;
using parlune::test::read_file;
using parlune::test::Result;
using parlune::test::run;
using parlune::test::TempDir;
using parlune::test::write_file;

namespace {

// Each run in this file except the multiword-token format test tags with this one model, so
// outputs of separate runs can be compared byte for byte.
const std::string kModel = PARLUNE_TINY_MODEL;

// Lines of `text` that start with `prefix`.
std::vector<std::string> lines_starting(const std::string& text, const std::string& prefix) {
  // A line counts when `prefix` is found at position 0; an empty prefix therefore keeps every
  // line, which the progress test uses to walk all output lines. The "\n" is dropped by getline.
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  return found;
}

// A small corpus: a file beside a folder of files at two depths, one empty, one in a folder
// of earlier results, one that is no text file.
struct Corpus {
  TempDir dir;
  // The files test the rules for picking documents. "2.txt" must come before "10.txt" in natural
  // order. "1.TXT" still counts despite its upper-case extension. The empty file is a document
  // with no output. "tagged/2.txt" and "notes.md" are left out of `documents`.
  Corpus() {
    fs::create_directories(dir / "a/sub");
    fs::create_directories(dir / "a/tagged");
    write_file(dir / "b.txt", "The cat sat on the mat.\n");
    write_file(dir / "a/10.txt", "Birds fly south in winter.\n");
    // Two paragraphs separated by a blank line, giving more than one sentence in one document.
    write_file(dir / "a/2.txt", "It's raining again.\n\nThe cat sat.\n");
    write_file(dir / "a/sub/1.TXT", "The mat sat on the cat.\n");
    write_file(dir / "a/empty.txt", "");
    // The output-folder test checks that no "out/tagged" appears, so this folder is never read as
    // input.
    write_file(dir / "a/tagged/2.txt", "Not read.\n");
    write_file(dir / "a/notes.md", "Not read.\n");
  }
  // The documents of "b.txt a", in order.
  const std::vector<std::string> documents{"b.txt", "a/2.txt", "a/10.txt", "a/empty.txt",
                                           "a/sub/1.TXT"};
};

// `conllu` with "# sent_id = N" lines numbered from `first` on and "# newdoc" lines left out.
std::string renumbered(const std::string& conllu, size_t& next) {
  // `next` is taken by reference so that calls over successive documents keep counting. For
  // example, two documents each holding "# sent_id = 1" come out as 1 and 2. Every kept line gets
  // "\n", even a last line that had none.
  std::istringstream in(conllu);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("# newdoc id = ", 0) == 0) continue;
    if (line.rfind("# sent_id = ", 0) == 0) line = "# sent_id = " + std::to_string(next++);
    out += line + "\n";
  }
  return out;
}

}  // namespace

// Files and folders in one stream: each document opened by its name, in natural order, the
// sentences numbered on; the text of each as it is tagged alone. A list of names, from a file
// or standard input, gives the same.
TEST(CliCorpus, ManyDocumentsInOneStream) {
  Corpus c;
  // Relative names are resolved in the corpus folder given as the working directory; standard
  // input is empty.
  const Result r = run({"tag", "--model", kModel, "--format", "text", "b.txt", "a"}, "", c.dir / "");
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<std::string> expected_ids;
  size_t next = 1;
  std::string expected_text;
  for (const std::string& doc : c.documents) {
    // Each document is tagged on its own by absolute path, so its sentence ids start again at 1.
    const Result alone = run({"tag", "--model", kModel, "--format", "text", "--input", c.dir / doc});
    ASSERT_EQ(alone.code, 0) << alone.err;
    // An empty document gives no output, and the stream is expected to carry no "# newdoc" line
    // for it.
    if (!alone.out.empty()) expected_ids.push_back("# newdoc id = " + doc);
    // `next` runs on across documents, so the expected text numbers sentences 1..N over the whole
    // stream.
    expected_text += renumbered(alone.out, next);
  }
  EXPECT_EQ(lines_starting(r.out, "# newdoc"), expected_ids);
  size_t first = 1;
  EXPECT_EQ(renumbered(r.out, first), expected_text);
  EXPECT_EQ(first, next);  // as many sentences
  EXPECT_EQ(lines_starting(r.out, "# sent_id = ").back(), "# sent_id = " + std::to_string(next - 1));

  // Names are relative to the working directory, one per line, in the order of `documents`.
  std::string list;
  for (const std::string& doc : c.documents) list += doc + "\n";
  write_file(c.dir / "list", list);
  EXPECT_TRUE(run({"tag", "--model", kModel, "--format", "text", "--files-from", "list"}, "",
                  c.dir / "")
                  .out == r.out);
  // "-" reads the same list from standard input, which here is `list`.
  EXPECT_TRUE(run({"tag", "--model", kModel, "--format", "text", "--files-from", "-"}, list,
                  c.dir / "")
                  .out == r.out);
}

// One output per document at its path below the folder; sentence numbers start again.
TEST(CliCorpus, OutputFolderKeepsRelativePaths) {
  Corpus c;
  const Result r = run({"tag", "--model", kModel, "--format", "text", "--output-dir", "out",
                        "b.txt", c.dir / "a"},
                       "", c.dir / "");
  ASSERT_EQ(r.code, 0) << r.err;
  // With an output folder nothing goes to standard output.
  EXPECT_EQ(r.out, "");
  for (const std::string& doc : c.documents) {
    SCOPED_TRACE(doc);
    // Files found in the folder land below "out" by their path inside the folder, so "a/sub/1.TXT"
    // becomes "sub/1.TXT" and then "sub/1.conllu".
    const std::string below = doc.rfind("a/", 0) == 0 ? doc.substr(2) : doc;
    // replace_extension also swaps the upper-case ".TXT", as shown by the expected "sub/1.conllu".
    const std::string out = c.dir / ("out/" + fs::path(below).replace_extension(".conllu").string());
    ASSERT_TRUE(fs::exists(out));
    const std::string alone =
        run({"tag", "--model", kModel, "--format", "text", "--input", c.dir / doc}).out;
    // The id is the name as given: "b.txt" stays relative, while documents found through the
    // absolute folder carry their absolute path.
    const std::string id = doc == "b.txt" ? doc : c.dir / doc;
    EXPECT_EQ(read_file(out), alone.empty() ? "" : "# newdoc id = " + id + "\n" + alone);
  }
  EXPECT_FALSE(fs::exists(c.dir / "out/tagged"));
  // Collects every regular file under "out" as a relative path with '/' separators, so the set can
  // be compared across platforms.
  std::set<std::string> written;
  for (const auto& e : fs::recursive_directory_iterator(c.dir / "out"))
    if (e.is_regular_file()) written.insert(e.path().lexically_relative(c.dir / "out").generic_string());
  EXPECT_EQ(written, (std::set<std::string>{"b.conllu", "2.conllu", "10.conllu", "empty.conllu",
                                            "sub/1.conllu"}));

  // Two inputs that would write the same output (a file given by an absolute path goes by its
  // name alone): nothing is tagged.
  write_file(c.dir / "a/b.txt", "x\n");
  // "a/b.txt" given by absolute path would write "b.conllu", the same output as "b.txt".
  const Result clash = run({"tag", "--model", kModel, "--format", "text", "--output-dir", "o2",
                            "b.txt", c.dir / "a/b.txt"},
                           "", c.dir / "");
  // Exit code 1 plus the absent "o2" folder show the clash is found before any output is written.
  EXPECT_EQ(clash.code, 1);
  EXPECT_NE(clash.err.find("would be written to"), std::string::npos) << clash.err;
  EXPECT_FALSE(fs::exists(c.dir / "o2"));
}

// Every format writes the written form and the words of a multiword token, escapes what XML
// needs, and gives the same bytes for any number of threads.
TEST(CliCorpus, OutputFormats) {
  TempDir dir;
  write_file(dir / "a&b \"1\".txt", "Le chat mange du pain.\nDu pain & <tombe>.\n");
  if (!fs::exists(fs::u8path(dir / "a&b \"1\".txt")))
    GTEST_SKIP() << "this system's file names hold no '\"'";
  const std::string doc = "a&b \"1\".txt";
  struct Case {
    const char* format;
    std::string expected;
  } cases[] = {
      {"vertical",
       "<doc id=\"a&amp;b &quot;1&quot;.txt\">\n<p>\n<s id=\"p&lt;1\">\n"
       "Le\tle\tDET\tDET\tDefinite=Def|Gender=Masc|Number=Sing\n"
       "chat\tchat\tNOUN\tNOUN\tGender=Masc|Number=Sing\n"
       "mange\tmanger\tVERB\tVERB\tMood=Ind|Number=Sing|Person=3|Tense=Pres\n"
       "<mwt form=\"du\">\n"
       "de\tde\tADP\tADP\t_\n"
       "le\tle\tDET\tDET\tDefinite=Def|Gender=Masc|Number=Sing\n"
       "</mwt>\n"
       "pain\tpain\tNOUN\tNOUN\tGender=Masc|Number=Sing\n"
       ".\t.\tPUNCT\tPUNCT\t_\n"
       "</s>\n</p>\n<p>\n<s id=\"p&lt;2\">\n"
       "<mwt form=\"Du\">\n"
       "De\tde\tADP\tADP\t_\n"
       "le\tle\tDET\tDET\tDefinite=Def|Gender=Masc|Number=Sing\n"
       "</mwt>\n"
       "pain\tpain\tNOUN\tNOUN\tGender=Masc|Number=Sing\n"},
      {"tsv",
       "doc\tsent_id\tid\tword\tlemma\tupos\txpos\tfeats\n" + doc +
           "\tp<1\t1\tLe\tle\tDET\tDET\tDefinite=Def|Gender=Masc|Number=Sing\n" + doc +
           "\tp<1\t2\tchat\tchat\tNOUN\tNOUN\tGender=Masc|Number=Sing\n" + doc +
           "\tp<1\t3\tmange\tmanger\tVERB\tVERB\tMood=Ind|Number=Sing|Person=3|Tense=Pres\n" +
           doc + "\tp<1\t4-5\tdu\t_\t_\t_\t_\n" + doc + "\tp<1\t4\tde\tde\tADP\tADP\t_\n" + doc +
           "\tp<1\t5\tle\tle\tDET\tDET\tDefinite=Def|Gender=Masc|Number=Sing\n" + doc +
           "\tp<1\t6\tpain\tpain\tNOUN\tNOUN\tGender=Masc|Number=Sing\n" + doc +
           "\tp<1\t7\t.\t.\tPUNCT\tPUNCT\t_\n\n" + doc + "\tp<2\t1-2\tDu\t_\t_\t_\t_\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // `threads` varies; everything else is fixed, so any difference between thread counts is a
    // bug.
    const auto tag = [&](const char* threads) {
      return run({"tag", "--model", PARLUNE_TINY_MWT_MODEL, "--format", "text", "--output-format",
                  c.format, "--sent-id-prefix", "p<", "--threads", threads, doc},
                 "", dir / "");
    };
    const Result r = tag("1");
    ASSERT_EQ(r.code, 0) << r.err;
    // In vertical output the attribute values are escaped, "a&amp;b &quot;1&quot;" and "p&lt;1",
    // while TSV writes them raw. A multiword token appears as an <mwt form> element or as a "4-5"
    // row with '_' columns, followed by its words.
    EXPECT_EQ(r.out.substr(0, c.expected.size()), c.expected);
    // "&" and "<" are tokens of their own, escaped in vertical text.
    const std::string amp = c.format == std::string("vertical") ? "\n&amp;\t" : "\t&\t";
    EXPECT_NE(r.out.find(amp), std::string::npos) << r.out;
    if (c.format == std::string("vertical")) {
      // 17 is the length of "</s>\n</p>\n</doc>\n" (5 + 5 + 7).
      EXPECT_EQ(r.out.substr(r.out.size() - 17), "</s>\n</p>\n</doc>\n");
    }
    for (const char* threads : {"2", "3"}) EXPECT_TRUE(tag(threads).out == r.out) << threads;
  }
}

// Many documents of many paragraphs: every format the same for any number of threads.
TEST(CliCorpus, EveryFormatIsTheSameForAnyThreads) {
  TempDir dir;
  std::vector<std::string> args;
  // `d % 4` gives 0, 40, 80 or 120 copies, so d0, d4 and d8 are empty and 720 copies are spread
  // over the other nine documents.
  for (int d = 0; d < 12; ++d) {
    std::string text;
    for (int i = 0; i < 40 * (d % 4); ++i)
      text += "The cat sat on the mat. It's raining\nagain.\n\nBirds fly south.\n";
    write_file(dir / ("d" + std::to_string(d) + ".txt"), text);
    args.push_back("d" + std::to_string(d) + ".txt");
  }
  for (const char* format : {"conllu", "vertical", "tsv"}) {
    for (const char* paragraphs : {"lines", "blank"}) {
      SCOPED_TRACE(std::string(format) + " " + paragraphs);
      auto tag = [&](const char* threads) {
        std::vector<std::string> a = {"tag",        "--model",    kModel,    "--format",
                                      "text",       "--threads",  threads,   "--output-format",
                                      format,       "--paragraphs", paragraphs};
        a.insert(a.end(), args.begin(), args.end());
        return run(a, "", dir / "");
      };
      const Result one = tag("1");
      ASSERT_EQ(one.code, 0) << one.err;
      // Guards that the corpus really produced bulk output, so the thread comparison spans many
      // documents and paragraphs.
      EXPECT_GT(parlune::test::count_lines(one.out), 2000u);
      for (const char* threads : {"2", "4"}) EXPECT_TRUE(tag(threads).out == one.out) << threads;
    }
  }
}

// --paragraphs blank joins hard-wrapped lines; a paragraph far longer than a piece keeps every
// word in order.
TEST(CliCorpus, BlankLinesEndParagraphs) {
  // The line holding only a space counts as blank, the wrapped lines are joined with a space in "#
  // text", and trailing blank lines add no paragraph.
  const std::string text = "The cat sat\non the mat.\n \nBirds fly\nsouth.\n\n\n";
  Result r = run({"tag", "--model", kModel, "--format", "text", "--paragraphs", "blank"}, text);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(lines_starting(r.out, "# text"),
            (std::vector<std::string>{"# text = The cat sat on the mat.",
                                      "# text = Birds fly south."}));
  r = run({"tag", "--model", kModel, "--format", "text", "--paragraphs", "blank",
           "--output-format", "vertical"},
          text);
  EXPECT_EQ(lines_starting(r.out, "<p>").size(), 2u);
  EXPECT_EQ(lines_starting(r.out, "</p>").size(), 2u);

  std::string long_paragraph;
  while (long_paragraph.size() < 200 * 1024) long_paragraph += "The cat sat\non the mat.\n";
  r = run({"tag", "--model", kModel, "--format", "text", "--paragraphs", "blank",
           "--output-format", "tsv", "--threads", "2"},
          "Short.\n\n" + long_paragraph + "\nLast.\n");
  ASSERT_EQ(r.code, 0) << r.err;
  std::string words;
  std::istringstream rows(r.out);
  std::string row;
  // The first TSV row is the header, not a word.
  std::getline(rows, row);  // the header
  while (std::getline(rows, row)) {
    // Blank rows separate sentences.
    if (row.empty()) continue;
    std::vector<std::string> cols;
    std::istringstream fields(row);
    for (std::string f; std::getline(fields, f, '\t');) cols.push_back(f);
    ASSERT_EQ(cols.size(), 8u) << row;
    // Column 3 is the word form; "." is expected as a token of its own.
    words += cols[3] + " ";
  }
  std::string expected = "Short . ";
  for (size_t i = 0; i < long_paragraph.size() / 24; ++i) expected += "The cat sat on the mat . ";
  EXPECT_EQ(words, expected + "Last . ");
}

// Progress goes to standard error when asked for (or on a terminal); a quiet run says nothing.
TEST(CliCorpus, ProgressOnlyWhenAsked) {
  Corpus c;
  const std::vector<std::string> args = {"tag", "--model", kModel, "--format", "text", "b.txt",
                                         "a"};
  // Standard error is captured rather than a terminal, so without --progress nothing may be
  // written there.
  const Result quiet = run(args, "", c.dir / "");
  EXPECT_EQ(quiet.err, "");
  std::vector<std::string> loud_args = args;
  loud_args.push_back("--progress");
  const Result loud = run(loud_args, "", c.dir / "");
  ASSERT_EQ(loud.code, 0) << loud.err;
  // Progress must not change the tagged output.
  EXPECT_TRUE(loud.out == quiet.out);
  const auto reports = lines_starting(loud.err, "parlune-nlp: ");
  ASSERT_FALSE(reports.empty()) << loud.err;
  size_t words = 0;
  for (const std::string& row : lines_starting(quiet.out, ""))
    words += !row.empty() && row[0] != '#' && row.find('-') > row.find('\t');
  const std::string& last = reports.back();
  // The empty document still counts, giving 5/5; the token total must equal the words counted
  // above.
  EXPECT_NE(last.find("5/5 documents, " + std::to_string(words) + " tokens, "), std::string::npos)
      << last;
  EXPECT_NE(last.find(" tokens/s, 100% of the input read"), std::string::npos) << last;
}

// With --output-dir, --resume leaves complete outputs alone and writes the missing ones.
TEST(CliCorpus, ResumeSkipsCompleteOutputs) {
  Corpus c;
  const std::vector<std::string> args = {"tag",          "--model", kModel, "--format", "text",
                                         "--output-dir", "out",     "a"};
  ASSERT_EQ(run(args, "", c.dir / "").code, 0);
  // Bytes of a clean run, to compare with the rewritten file.
  const std::string ten = read_file(c.dir / "out/10.conllu");
  // A complete output with different content; it stays "kept" only if resume leaves complete
  // outputs untouched.
  write_file(c.dir / "out/2.conllu", "kept\n");
  fs::remove(c.dir / "out/10.conllu");
  // A missing output with a leftover partial: resume must write the whole file again and remove
  // the partial.
  write_file(c.dir / "out/10.conllu.partial", "left over");
  std::vector<std::string> resume = args;
  resume.push_back("--resume");
  const Result r = run(resume, "", c.dir / "");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(read_file(c.dir / "out/2.conllu"), "kept\n");
  EXPECT_EQ(read_file(c.dir / "out/10.conllu"), ten);
  EXPECT_FALSE(fs::exists(c.dir / "out/10.conllu.partial"));
}

// A .partial of other documents is not continued.
TEST(CliCorpus, ResumeRefusesAPartialOfOtherDocuments) {
  Corpus c;
  // The partial's "# newdoc" names a document that is not among this run's inputs.
  write_file(c.dir / "out.conllu.partial", "# newdoc id = elsewhere.txt\n# sent_id = 1\n");
  const Result r = run({"tag", "--model", kModel, "--format", "text", "--output", "out.conllu",
                        "--resume", "b.txt"},
                       "", c.dir / "");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("does not hold these inputs"), std::string::npos) << r.err;
}

// Unknown options are named whatever follows them; other mistakes in a line of their own.
TEST(CliCorpus, CommandLineMistakes) {
  Corpus c;
  // A name containing a newline; the expected message is that it cannot name a document.
  const std::string file_with_newline = c.dir / "bad\nname.txt";
  write_file(file_with_newline, "x\n");
  struct Case {
    std::vector<std::string> extra;
    int code;
    std::string message;
  } cases[] = {
      {{"--foo"}, 2, "unknown option --foo"},
      {{"--foo", "bar"}, 2, "unknown option --foo"},
      {{"--foo=bar"}, 2, "unknown option --foo"},
      {{"--foo", "--threads", "2"}, 2, "unknown option --foo"},
      {{"--progress=yes"}, 2, "option --progress takes no value"},
      {{"--output-format", "xml"}, 2, "--output-format must be 'conllu', 'vertical' or 'tsv'"},
      {{"--paragraphs", "2"}, 2, "--paragraphs must be 'lines' or 'blank'"},
      {{"--resume"}, 2, "--resume needs --output or --output-dir"},
      {{"--output-dir", "o"}, 2, "--output-dir needs input files"},
      {{"--input", "b.txt", "a"}, 2, "--input takes the place of input files"},
      {{"--sent-id-prefix", "a b"}, 2, "--sent-id-prefix must not hold blanks"},
      {{"b.txt", "nope.txt"}, 1, "Cannot open nope.txt."},
      {{"--files-from", "nope"}, 1, "Cannot open nope."},
      {{file_with_newline}, 1, "cannot name a document"},
  };
  // Usage mistakes are expected to exit 2 and files that cannot be opened to exit 1, in each case
  // with exactly one stderr line and nothing on stdout.
  for (const Case& c2 : cases) {
    std::vector<std::string> args = {"tag", "--model", kModel, "--format", "text"};
    args.insert(args.end(), c2.extra.begin(), c2.extra.end());
    // The last argument identifies the case in failure messages.
    SCOPED_TRACE(args.back());
    const Result r = run(args, "", c.dir / "");
    EXPECT_EQ(r.code, c2.code);
    EXPECT_EQ(parlune::test::count_lines(r.err), 1u) << r.err;
    EXPECT_NE(r.err.find(c2.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // Vertical output is only allowed with text input.
  const Result conllu = run({"tag", "--model", kModel, "--format", "conllu", "--output-format",
                             "vertical"});
  EXPECT_EQ(conllu.code, 2);
  EXPECT_NE(conllu.err.find("--output-format vertical needs --format text"), std::string::npos);
}
