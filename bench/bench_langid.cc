// Accuracy, size and speed of the language identifier on held-out text: for every language,
// paragraphs of 100 characters or more (consecutive sentences joined) and 30-character
// snippets cut from the same text.
//
// usage: bench_langid IDENTIFIER_FILE CODE=DEV.conllu[+DEV.conllu...] ...
//        (tools/langid-corpora.sh dev prints the arguments of the release)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>

#include "base/utf8.h"
#include "langid_corpus.h"
#include "parlune/langid.h"

namespace {

using parlune::LanguageIdentifier;

// Tallies one set of guesses against the known language. Each guess adds one to `total` and to
// exactly one of `unknown`, `correct` or `confused`, so total - correct - unknown is the count
// placed in another language. The threshold counts are kept apart from these.
struct Score {
  size_t total = 0, correct = 0, unknown = 0;
  std::map<std::string, size_t> confused;  // wrong language -> count
  std::map<std::string, size_t> reasons;   // why not placed -> count
  // What the identifier would place at a least confidence of 0.5, 0.6, ..., 0.9: right and
  // wrong.
  size_t right_at[5] = {}, wrong_at[5] = {};

  // The threshold counts look at `best` and `confidence`, not at `known()`. A guess that was not
  // placed can therefore still count as right or wrong at a threshold.
  void add(const parlune::LanguageGuess& guess, const std::string& truth) {
    ++total;
    // k runs from 0 to 4 for thresholds 0.5 to 0.9. A guess with confidence 0.75 counts at 0.5,
    // 0.6 and 0.7, but not at 0.8 or 0.9.
    for (int k = 0; k < 5; ++k)
      if (!guess.best.empty() && guess.confidence >= 0.5 + 0.1 * k)
        ++(guess.best == truth ? right_at[k] : wrong_at[k]);
    if (!guess.known())
      ++unknown, ++reasons[guess.reason];
    else if (guess.language == truth)
      ++correct;
    else
      ++confused[guess.language];
  }
  // An empty score gives 0 rather than dividing by zero, so a corpus with no paragraphs prints
  // 0.00%.
  double percent(size_t n) const { return total ? 100.0 * n / total : 0.0; }
  // Gives the most frequent wrong language with its count, such as "de 3". Only a strictly greater
  // count replaces the current one, so on a tie the code first in map order wins. With no
  // confusions it gives "-".
  std::string worst() const {
    std::string name;
    size_t most = 0;
    for (const auto& [code, n] : confused)
      if (n > most) most = n, name = code + " " + std::to_string(n);
    return name.empty() ? "-" : name;
  }
};

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx). For example, the two bytes
// of "é" count as one character.
size_t chars(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Consecutive sentences joined by blanks until each paragraph has 100 characters or more.
std::vector<std::string> paragraphs(const std::vector<std::string>& sentences) {
  std::vector<std::string> out;
  std::string current;
  for (const std::string& s : sentences) {
    current += current.empty() ? s : " " + s;
    // A single sentence of 100 characters or more becomes a paragraph by itself. A last group
    // still under 100 characters is never pushed, so the closing sentences of a corpus may go
    // untested.
    if (chars(current) >= 100) out.push_back(std::move(current)), current.clear();
  }
  return out;
}

// The running text cut into pieces of 30 characters, each beginning at a word.
std::vector<std::string> snippets(const std::vector<std::string>& sentences) {
  std::string text;
  for (const std::string& s : sentences) text += text.empty() ? s : " " + s;
  std::vector<std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t end = i, n = 0;
    // Steps one whole UTF-8 sequence per character, so a piece never ends inside a character.
    while (end < text.size() && n < 30) {
      end += parlune::detail::utf8_length(static_cast<unsigned char>(text[end]));
      ++n;
    }
    // A piece shorter than 30 characters, which can only happen at the end of the text, is
    // dropped. So is a piece whose last lead byte claims more bytes than the text has left.
    if (n == 30 && end <= text.size()) out.push_back(text.substr(i, end - i));
    // The next piece begins at the first word after this one.
    i = text.find(' ', end);
    if (i == std::string::npos) break;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: bench_langid IDENTIFIER_FILE CODE=DEV.conllu[+...] ...\n";
    return 2;
  }
  try {
    // Only the identifier's load is timed here; identification is timed separately per corpus
    // below.
    const auto load_start = std::chrono::steady_clock::now();
    const auto identifier = LanguageIdentifier::load(argv[1]);
    const double load_ms = std::chrono::duration<double, std::milli>(
                               std::chrono::steady_clock::now() - load_start).count();
    std::printf("%-4s %7s %7s %6s %-8s | %7s %7s %6s %-8s\n", "lang", "para", "correct",
                "unkn%", "confused", "snip30", "correct", "unkn%", "confused");
    Score all_para, all_snip;
    // `seconds` adds up only the identification loops, not the parsing or splitting of the
    // corpora. `bytes` and `calls` feed the throughput printed at the end.
    double seconds = 0, bytes = 0, calls = 0;
    std::vector<std::string> below;
    for (int i = 2; i < argc; ++i) {
      const auto corpus = parlune::langid::parse_corpus_argument(argv[i]);
      const auto sentences = parlune::langid::sentence_texts(corpus);
      Score para, snip;
      const auto start = std::chrono::steady_clock::now();
      for (const std::string& p : paragraphs(sentences)) {
        const auto guess = identifier->identify(p);
        para.add(guess, corpus.language), all_para.add(guess, corpus.language);
        bytes += p.size();
      }
      for (const std::string& s : snippets(sentences)) {
        const auto guess = identifier->identify(s);
        snip.add(guess, corpus.language), all_snip.add(guess, corpus.language);
        bytes += s.size();
      }
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      calls += para.total + snip.total;
      std::printf("%-4s %7zu %6.2f%% %5.2f%% %-8s | %7zu %6.2f%% %5.2f%% %-8s\n",
                  corpus.language.c_str(), para.total, para.percent(para.correct),
                  para.percent(para.unknown), para.worst().c_str(), snip.total,
                  snip.percent(snip.correct), snip.percent(snip.unknown), snip.worst().c_str());
      // A language is listed when either its paragraphs fall below 99% correct or its snippets
      // fall below 95%.
      if (para.percent(para.correct) < 99 || snip.percent(snip.correct) < 95)
        below.push_back(corpus.language);
    }
    std::printf("%-4s %7zu %6.2f%% %5.2f%% %-8s | %7zu %6.2f%% %5.2f%%\n", "all", all_para.total,
                all_para.percent(all_para.correct), all_para.percent(all_para.unknown), "",
                all_snip.total, all_snip.percent(all_snip.correct),
                all_snip.percent(all_snip.unknown));
    // Wrong means placed but neither correct nor unknown, which is the confused count summed over
    // all languages.
    std::printf("\nwrong (placed in another language): paragraphs %.3f%%, snippets %.3f%%\n",
                all_para.percent(all_para.total - all_para.correct - all_para.unknown),
                all_snip.percent(all_snip.total - all_snip.correct - all_snip.unknown));
    for (const Score* score : {&all_para, &all_snip}) {
      std::printf("not placed (%s):", score == &all_para ? "paragraphs" : "snippets");
      for (const auto& [reason, n] : score->reasons) std::printf(" %s %zu", reason.c_str(), n);
      std::printf("\n");
    }
    for (const Score* score : {&all_para, &all_snip}) {
      std::printf("by threshold (%s):", score == &all_para ? "paragraphs" : "snippets");
      for (int k = 0; k < 5; ++k)
        std::printf(" %.1f: %.2f%% right %.2f%% wrong;", 0.5 + 0.1 * k,
                    score->percent(score->right_at[k]), score->percent(score->wrong_at[k]));
      std::printf("\n");
    }
    std::printf("below 99%% (paragraphs) or 95%% (snippets):");
    for (const std::string& code : below) std::printf(" %s", code.c_str());
    std::printf("%s\n", below.empty() ? " none" : "");
    // Sets the file's size on disk beside the memory the loaded tables report, showing how loading
    // changes the footprint.
    std::printf("file: %ju bytes; tables in memory: %zu bytes; %zu languages; load %.1f ms\n",
                static_cast<uintmax_t>(std::filesystem::file_size(argv[1])),
                identifier->memory_size(), identifier->languages().size(), load_ms);
    std::printf("speed: %.0f texts/s, %.2f MB/s (one thread)\n", calls / seconds,
                bytes / seconds / 1e6);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "bench_langid: " << e.what() << '\n';
    return 1;
  }
}
