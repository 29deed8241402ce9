// Lists where a model's tokenizer cuts the "# text" of gold sentences differently from the
// treebank: each differing stretch as "gold tokens  =>  ours", most frequent first, then the
// tokens whose words differ (multiword tokens).
//
//   tokenizer_differences MODEL_DIR GOLD.conllu [LIMIT]
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "base/component.h"
#include "base/conllu.h"
#include "model/components.h"
#include "tokenizer/tokenizer.h"

namespace {

using namespace parlune::detail;

struct Piece {
  size_t begin, end;  // bytes of the text, blanks left out
  std::string words;  // its words joined by " " (the token itself when it is one word)
};

// The gold tokens of a sentence with their places in its text; false when they do not spell
// the text out.
bool gold_pieces(const ConlluSentence& s, const std::string& text, std::vector<Piece>& out) {
  size_t at = 0;
  const auto& lines = s.lines;
  for (size_t i = 0; i < lines.size(); ++i) {
    const ConlluLine& l = lines[i];
    if (l.kind != ConlluLine::Kind::MultiwordToken && l.kind != ConlluLine::Kind::Word) continue;
    std::string words = l.cols[FORM];
    if (l.kind == ConlluLine::Kind::MultiwordToken) {
      const std::string& id = l.cols[ID];
      const size_t dash = id.find('-');
      size_t n = std::stoul(id.substr(dash + 1)) - std::stoul(id.substr(0, dash)) + 1;
      words.clear();
      for (; n > 0 && i + 1 < lines.size(); --n) {
        if (lines[++i].kind != ConlluLine::Kind::Word) continue;
        words += (words.empty() ? "" : " ") + lines[i].cols[FORM];
      }
    }
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    const std::string& form = l.cols[FORM];
    if (text.compare(at, form.size(), form) != 0) return false;
    out.push_back({at, at + form.size(), words});
    at += form.size();
  }
  return true;
}

std::vector<Piece> our_pieces(const Tokenizer& tokenizer, const std::string& text) {
  Doc doc;
  doc.text = text;
  tokenizer.tokenize(text, doc);
  std::vector<Piece> out;
  size_t at = 0;
  for (size_t i = 0; i < doc.tokens.size();) {
    const auto [written, n] = written_token(doc.tokens, i);
    if (doc.is_space[i]) {
      at += written.size() + (doc.tokens[i].space_after ? 1 : 0);
      i += n;
      continue;
    }
    std::string words;
    for (size_t k = i; k < i + n; ++k) words += (words.empty() ? "" : " ") + doc.tokens[k].text;
    out.push_back({at, at + written.size(), words});
    at += written.size() + (doc.tokens[i + n - 1].space_after ? 1 : 0);
    i += n;
  }
  return out;
}

std::string joined(const std::string& text, const std::vector<Piece>& p, size_t from, size_t to,
                   bool words) {
  std::string out;
  for (size_t k = from; k < to; ++k)
    out += (out.empty() ? "" : " | ") + (words ? p[k].words : text.substr(p[k].begin, p[k].end - p[k].begin));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: tokenizer_differences MODEL_DIR GOLD.conllu [LIMIT]\n";
    return 2;
  }
  try {
    const auto component = load_component(Tokenizer::kName, argv[1]);
    const auto& tokenizer = static_cast<const Tokenizer&>(*component);
    const size_t limit = argc == 4 ? std::stoul(argv[3]) : 200;
    std::map<std::string, int> cuts, words;
    size_t sentences = 0, skipped = 0;
    for (const ConlluSentence& s : read_conllu_file(argv[2])) {
      const std::string text = s.text();
      std::vector<Piece> gold;
      if (text.empty() || !gold_pieces(s, text, gold)) {
        ++skipped;
        continue;
      }
      ++sentences;
      const std::vector<Piece> ours = our_pieces(tokenizer, text);
      size_t g = 0, o = 0;
      while (g < gold.size() && o < ours.size()) {
        if (gold[g].begin == ours[o].begin && gold[g].end == ours[o].end) {
          if (gold[g].words != ours[o].words)
            ++words[gold[g].words + "  =>  " + ours[o].words];
          ++g, ++o;
          continue;
        }
        // A differing stretch: up to where both end at the same place.
        size_t g_end = g + 1, o_end = o + 1;
        while (gold[g_end - 1].end != ours[o_end - 1].end) {
          if (gold[g_end - 1].end < ours[o_end - 1].end && g_end < gold.size())
            ++g_end;
          else if (o_end < ours.size())
            ++o_end;
          else
            break;
        }
        ++cuts[joined(text, gold, g, g_end, false) + "  =>  " + joined(text, ours, o, o_end, false)];
        g = g_end, o = o_end;
      }
    }
    auto print = [limit](const char* title, const std::map<std::string, int>& m) {
      std::vector<std::pair<int, std::string>> v;
      int total = 0;
      for (const auto& [k, n] : m) v.push_back({-n, k}), total += n;
      std::sort(v.begin(), v.end());
      std::printf("%s: %d\n", title, total);
      for (size_t i = 0; i < v.size() && i < limit; ++i)
        std::printf("%5d  %s\n", -v[i].first, v[i].second.c_str());
    };
    std::printf("sentences %zu (skipped %zu)\n", sentences, skipped);
    print("token differences (gold  =>  ours)", cuts);
    print("word differences (gold  =>  ours)", words);
  } catch (const std::exception& e) {
    std::cerr << "tokenizer_differences: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
