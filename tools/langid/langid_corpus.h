// Corpora of the language identifier: "CODE=FILE.conllu[+FILE.conllu...]" arguments and the
// sentence texts of those treebank files.
#pragma once

#include <string>
#include <vector>

namespace parlune::langid {

struct LanguageCorpus {
  std::string language;            // ISO 639-1 code
  std::vector<std::string> files;  // CoNLL-U files
};

// Parses "CODE=FILE[+FILE...]"; throws parlune::Error when it is not of that form.
LanguageCorpus parse_corpus_argument(const std::string& argument);

// The text of every sentence of the files, in order: its "# text =" comment, or its word
// forms joined as the MISC column's SpaceAfter=No says. Throws parlune::Error on a bad file.
std::vector<std::string> sentence_texts(const LanguageCorpus& corpus);

}  // namespace parlune::langid
