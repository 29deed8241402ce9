// Engine speed and memory: model load time, tokenization alone and the whole pipeline
// (tokenize + tag + lemmatize) on one core, and peak resident memory.
//
//   bench_engine MODEL_DIR TEXT [TOKENS]
// TEXT is a CoNLL-U file (its "# text" lines are used) or a plain text file (one sentence a
// line); its lines are repeated until about TOKENS tokens (default 1,000,000).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "model/components.h"
#include "parlune/nlp.h"
#include "tokenizer/tokenizer.h"

namespace {

using Clock = std::chrono::steady_clock;

double cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

double wall_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::vector<std::string> read_lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw parlune::Error("Cannot open " + path + ".");
  const bool conllu = path.size() > 7 && path.compare(path.size() - 7, 7, ".conllu") == 0;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (conllu) {
      if (line.compare(0, 9, "# text = ") != 0) continue;
      line.erase(0, 9);
    }
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

long peak_rss_kb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.compare(0, 6, "VmHWM:") == 0) return std::stol(line.substr(6));
  return -1;
}

// The benchmark text: the sample's lines, `repeats` times over. The sample is held once, so
// that the peak memory is the engine's and not copies of the text.
struct Text {
  std::vector<std::string> sample;
  size_t repeats = 1;
};

// Runs `work` over every line of the text and prints tokens, CPU and wall time.
template <class Work>
void measure(const char* what, const Text& text, Work work) {
  const auto wall_start = Clock::now();
  const double cpu_start = cpu_seconds();
  size_t tokens = 0;
  for (size_t r = 0; r < text.repeats; ++r)
    for (const auto& line : text.sample) tokens += work(line);
  const double cpu = cpu_seconds() - cpu_start, wall = wall_since(wall_start);
  std::printf("%-34s %9zu tokens  %6.3f s CPU  %10.0f tokens/s (CPU)  %10.0f tokens/s (wall)\n",
              what, tokens, cpu, tokens / cpu, tokens / wall);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::cerr << "usage: bench_engine MODEL_DIR TEXT [TOKENS]\n";
    return 2;
  }
  try {
    const std::string model = argv[1];
    const size_t target = argc == 4 ? std::stoul(argv[3]) : 1000000;

    std::vector<double> walls, cpus;
    for (int i = 0; i < 7; ++i) {
      const auto start = Clock::now();
      const double cpu_start = cpu_seconds();
      auto nlp = parlune::Pipeline::load(model);
      cpus.push_back(cpu_seconds() - cpu_start);
      walls.push_back(wall_since(start));
    }
    std::sort(walls.begin(), walls.end());
    std::sort(cpus.begin(), cpus.end());
    std::printf("model load (median of 7): %.4f s wall (min %.4f), %.4f s CPU\n", walls[3],
                walls[0], cpus[3]);

    const auto nlp = parlune::Pipeline::load(model);
    const auto tokenizer = parlune::detail::load_tokenizer(model);
    Text lines;
    lines.sample = read_lines(argv[2]);
    if (lines.sample.empty())
      throw parlune::Error("No text lines in " + std::string(argv[2]) + ".");
    size_t sample_tokens = 0;
    for (const auto& line : lines.sample) sample_tokens += tokenizer->split(line).size();
    lines.repeats = std::max<size_t>(1, (target + sample_tokens - 1) / sample_tokens);
    std::printf("text: %zu lines, %zu lines after repetition\n", lines.sample.size(),
                lines.sample.size() * lines.repeats);

    measure("tokenize", lines, [&](const std::string& line) {
      parlune::detail::Doc doc;
      tokenizer->tokenize(line, doc);
      return doc.tokens.size();
    });
    measure("tokenize+tag+lemmatize", lines,
            [&](const std::string& line) { return (*nlp)(line).size(); });
    std::printf("peak RSS with one model (VmHWM): %.1f MB\n", peak_rss_kb() / 1024.0);
    for (const auto& off : nlp->component_names()) {
      const auto partial = parlune::Pipeline::load(model, {off});
      const std::string what = "  without " + off;
      measure(what.c_str(), lines,
              [&](const std::string& line) { return (*partial)(line).size(); });
    }
  } catch (const std::exception& e) {
    std::cerr << "bench_engine: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
