/*
 * Reads a tab-separated lexicon file into LexiconEntry values, checking each line and naming the
 * file and line of the first bad one.
 */
#include "base/lexicon.h"

#include <fstream>

#include "base/platform.h"
#include "base/utf8.h"
#include "parlune/nlp.h"

namespace parlune::detail {

Lexicon Lexicon::read_file(const std::string& path) {
  constexpr size_t kMaxLine = 1024;
  std::ifstream in(platform::utf8_path(path), std::ios::binary);
  if (!in) throw Error("Could not open the lexicon " + path + ".");
  Lexicon lexicon;
  std::string line;
  size_t number = 0;
  auto fail = [&](const std::string& what) {
    throw Error(path + ":" + std::to_string(number) + ": " + what + ".");
  };
  while (std::getline(in, line)) {
    // Counts every line, skipped ones included, so messages match the file's own line numbers.
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // The length limit and the UTF-8 check apply only to lines that are neither blank nor
    // comments.
    if (line.size() > kMaxLine) fail("the line is too long");
    if (find_invalid_utf8(line)) fail("the line is not valid UTF-8");
    size_t tab1 = line.find('\t');
    if (tab1 == std::string::npos || tab1 == 0) fail("expected form<TAB>tag[<TAB>lemma]");
    size_t tab2 = line.find('\t', tab1 + 1);
    LexiconEntry e;
    e.form = line.substr(0, tab1);
    e.tag = line.substr(tab1 + 1, tab2 == std::string::npos ? std::string::npos : tab2 - tab1 - 1);
    if (tab2 != std::string::npos) e.lemma = line.substr(tab2 + 1);
    // A fourth field leaves a tab in the lemma and fails. "run\tVB\trun" is accepted, while
    // "run\t\trun" fails for its empty tag.
    if (e.tag.empty() || e.lemma.find('\t') != std::string::npos)
      fail("expected form<TAB>tag[<TAB>lemma]");
    lexicon.entries.push_back(std::move(e));
  }
  return lexicon;
}

}  // namespace parlune::detail
