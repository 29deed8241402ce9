// parlune-nlp among POSIX processes: GNU parallel over pieces of the input, and a run stopped by
// a signal. Built on POSIX systems only.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

const std::string kModel = PARLUNE_TINY_MODEL;
constexpr auto quote = &parlune::test::shell_quote;

// Lines of `text` that start with `prefix`.
std::vector<std::string> lines_starting(const std::string& text, const std::string& prefix) {
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  return found;
}

std::string many_sentences(const std::string& path, int copies) {
  const std::string one = read_file(parlune::test::fixture(path));
  std::string all;
  for (int i = 0; i < copies; ++i) all += one;
  return all;
}

}  // namespace

// Beyond one machine: GNU parallel runs two jobs over pieces of the input (cut at sentence
// ends) and joins their output in order, as the README shows.
TEST(Cli, GnuParallelOverSplitInputEqualsOneRun) {
  TempDir dir;
  write_file(dir / "in.conllu", many_sentences("tiny/train.conllu", 30));
  const Result single = run(
      {"tag", "--model", PARLUNE_TINY_PACKAGE, "--format", "conllu", "--input", dir / "in.conllu"});
  ASSERT_EQ(single.code, 0) << single.err;
  const std::string command =
      "parallel --will-cite --pipe -k --recend '\\n\\n' --block 16k -j2 " + quote(PARLUNE_NLP_BIN) +
      " tag --model " + quote(PARLUNE_TINY_PACKAGE) + " --format conllu --threads 1 <" +
      quote(dir / "in.conllu") + " >" + quote(dir / "joined.conllu") + " 2>" + quote(dir / "err");
  ASSERT_EQ(std::system(command.c_str()), 0) << read_file(dir / "err");
  EXPECT_GT(read_file(dir / "in.conllu").size(), 4 * 16 * 1024u);  // at least four pieces
  EXPECT_TRUE(read_file(dir / "joined.conllu") == single.out);
}

// GNU parallel over text: each block gets a prefix of its own, so no sentence id repeats.
TEST(CliCorpus, SentenceIdPrefixKeepsIdsOfParallelBlocksApart) {
  TempDir dir;
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "The cat sat on the mat. Birds fly south.\n";
  write_file(dir / "in.txt", text);
  const std::string command =
      "parallel --will-cite --pipe -k --block 16k -j2 " +
      quote(PARLUNE_NLP_BIN) + " tag --model " +
      quote(kModel) +
      " --format text --threads 1 --sent-id-prefix b{#}- <" + (dir / "in.txt") + " >" +
      (dir / "out.conllu");
  ASSERT_EQ(std::system(command.c_str()), 0);
  const auto ids = lines_starting(read_file(dir / "out.conllu"), "# sent_id = b");
  EXPECT_EQ(ids.size(), 6000u);
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
  EXPECT_EQ(ids.front(), "# sent_id = b1-1");
}

namespace {

// Starts parlune-nlp with `args` in `cwd`; its output goes to files there.
pid_t start(const std::vector<std::string>& args, const std::string& cwd) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    const int out = open("stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open("stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv = {const_cast<char*>(PARLUNE_NLP_BIN)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

int wait_for(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// A run stopped by a signal while it waits for a document (a FIFO that nothing has written
// yet) keeps its output up to the last complete document in OUT.partial; --resume continues
// it to exactly the bytes of a run without a break.
TEST(CliCorpus, ResumeAfterASignalGivesTheBytesOfOneRun) {
  TempDir dir;
  std::string big;  // several batches
  while (big.size() < 150 * 1024) big += "The cat sat on the mat. It's raining again.\n";
  const std::string waiting_text = "Birds fly south in winter.\n";
  std::vector<std::string> docs;
  for (const char* name : {"d1.txt", "d2.txt", "d3.txt", "d4.txt", "d5.txt"}) {
    write_file(dir / name, big + name + "\n");
    docs.push_back(name);
  }
  write_file(dir / "d4.txt", waiting_text);
  struct Case {
    int sig;
    const char* format;
    const char* marker;  // how the third document starts
  } cases[] = {
      {SIGINT, "conllu", "# newdoc id = d3.txt\n"},
      {SIGTERM, "vertical", "<doc id=\"d3.txt\">\n"},
      {SIGTERM, "tsv", "d3.txt\t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const std::string out = std::string("out.") + c.format;
    std::vector<std::string> args = {"tag",       "--model",         kModel,  "--format",
                                     "text",      "--output-format", c.format, "--threads",
                                     "1",         "--output",        out};
    args.insert(args.end(), docs.begin(), docs.end());
    ASSERT_EQ(run(args, "", dir / "").code, 0);
    const std::string whole = read_file(dir / out);
    fs::remove(dir / out);

    fs::remove(dir / "d4.txt");
    ASSERT_EQ(mkfifo((dir / "d4.txt").c_str(), 0600), 0);
    const pid_t pid = start(args, dir / "");
    int fifo = -1;  // opens once parlune-nlp waits at the FIFO for text
    for (int i = 0; i < 6000 && fifo < 0; ++i) {
      fifo = open((dir / "d4.txt").c_str(), O_WRONLY | O_NONBLOCK);
      if (fifo < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GE(fifo, 0);
    kill(pid, c.sig);
    close(fifo);
    EXPECT_EQ(wait_for(pid), 128 + c.sig) << read_file(dir / "stderr");
    EXPECT_NE(read_file(dir / "stderr").find("--resume continues it"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / out));
    const std::string partial = read_file(dir / (out + ".partial"));
    // The first two documents, whole.
    EXPECT_GT(partial.size(), 2 * big.size());
    EXPECT_TRUE(whole.compare(0, partial.size(), partial) == 0);
    EXPECT_EQ(whole.compare(partial.size(), std::string(c.marker).size(), c.marker), 0);

    fs::remove(dir / "d4.txt");
    write_file(dir / "d4.txt", waiting_text);
    args.push_back("--resume");
    const Result resumed = run(args, "", dir / "");
    ASSERT_EQ(resumed.code, 0) << resumed.err;
    EXPECT_TRUE(read_file(dir / out) == whole);
    EXPECT_FALSE(fs::exists(dir / (out + ".partial")));
    // Resuming a finished run changes nothing.
    EXPECT_EQ(run(args, "", dir / "").code, 0);
    EXPECT_TRUE(read_file(dir / out) == whole);
  }
}
