/*
 * Splits corpus arguments into a language code and file list, then reads each listed file as
 * CoNLL-U in list order. It collects one string per sentence, rebuilding the text from the word
 * forms when a sentence carries none.
 */
#include "langid_corpus.h"

#include <fstream>

#include "base/conllu.h"
#include "parlune/nlp.h"

namespace parlune::langid {

LanguageCorpus parse_corpus_argument(const std::string& argument) {
  const size_t equals = argument.find('=');
  if (equals == std::string::npos || equals == 0 || equals + 1 == argument.size())
    throw Error("'" + argument + "' is not CODE=FILE.conllu[+FILE.conllu...].");
  LanguageCorpus corpus{argument.substr(0, equals), {}};
  size_t from = equals + 1;
  for (;;) {
    const size_t plus = argument.find('+', from);
    // When no '+' remains, plus is npos, so plus - from runs past the end and substr takes the
    // rest: "de=a.conllu+b.conllu" gives the files a.conllu and b.conllu.
    corpus.files.push_back(argument.substr(from, plus - from));
    if (plus == std::string::npos) break;
    from = plus + 1;
  }
  return corpus;
}

std::vector<std::string> sentence_texts(const LanguageCorpus& corpus) {
  std::vector<std::string> texts;
  for (const std::string& file : corpus.files) {
    std::ifstream in(file);
    if (!in) throw Error("The treebank file " + file + " cannot be opened.");
    detail::ConlluReader reader(in, file);
    detail::ConlluSentence sentence;
    while (reader.next(sentence)) {
      std::string text = sentence.text();
      // In the rebuilt text a space follows each word that lacks SpaceAfter=No, the last word
      // included.
      if (text.empty()) {
        for (size_t i : sentence.word_indexes()) {
          const auto& cols = sentence.lines[i].cols;
          text += cols[detail::FORM];
          if (!detail::has_no_space_after(cols[detail::MISC])) text += ' ';
        }
      }
      texts.push_back(std::move(text));
    }
  }
  return texts;
}

}  // namespace parlune::langid
