#include "parlune/tag_files.h"

#include <istream>
#include <ostream>

#include "base/char_class.h"
#include "base/conllu.h"
#include "base/utf8.h"

namespace parlune {
namespace {

using namespace detail;

const std::string& or_blank(const std::string& s) {
  static const std::string kBlank = "_";
  return s.empty() ? kBlank : s;
}

}  // namespace

void tag_conllu(const Pipeline& nlp, std::istream& in, const std::string& name, std::ostream& out) {
  ConlluReader reader(in, name);
  ConlluSentence sentence;
  while (reader.next(sentence)) {
    const std::vector<Token> tokens = nlp.tag_words(sentence.words());
    size_t k = 0;
    for (size_t index : sentence.word_indexes()) {
      auto& cols = sentence.lines[index].cols;
      const Token& t = tokens[k++];
      cols[LEMMA] = or_blank(t.lemma);
      cols[UPOS] = or_blank(t.pos);
      cols[XPOS] = or_blank(t.tag);
    }
    write_conllu(out, sentence);
  }
}

void tag_text(const Pipeline& nlp, std::istream& in, const std::string& name, std::ostream& out) {
  std::string line;
  size_t line_number = 0, sentence_number = 0;
  while (std::getline(in, line)) {
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line_number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    if (auto bad = find_invalid_utf8(line))
      throw Error(name + ":" + std::to_string(line_number) + ": invalid UTF-8 at byte " +
                  std::to_string(*bad + 1) + " of the line");
    const std::vector<Token> tokens = nlp(line);
    std::vector<size_t> words;
    for (size_t i = 0; i < tokens.size(); ++i)
      if (!is_white_space(tokens[i].text)) words.push_back(i);
    if (words.empty()) continue;
    // The sentence text from its first to its last word.
    size_t begin = 0, end = 0, offset = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
      if (i == words.front()) begin = offset;
      offset += tokens[i].text.size();
      if (i == words.back()) end = offset;
      offset += tokens[i].space_after;
    }
    out << "# sent_id = " << ++sentence_number << '\n'
        << "# text = " << line.substr(begin, end - begin) << '\n';
    for (size_t w = 0; w < words.size(); ++w) {
      const size_t i = words[w];
      const Token& t = tokens[i];
      // A blank follows when the token has its single blank, or white space comes next.
      const bool last = w + 1 == words.size();
      const bool spaced = t.space_after || (!last && words[w + 1] != i + 1);
      out << w + 1 << '\t' << t.text << '\t' << or_blank(t.lemma) << '\t' << or_blank(t.pos) << '\t'
          << or_blank(t.tag) << '\t' << or_blank(t.morph) << "\t_\t_\t_\t"
          << (spaced || last ? "_" : "SpaceAfter=No") << '\n';
    }
    out << '\n';
  }
  if (in.bad()) throw Error(name + ": read error");
}

}  // namespace parlune
