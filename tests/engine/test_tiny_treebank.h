// A small hand-made treebank and helpers for the tagger, attribute ruler and lemmatizer tests.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "base/binary_io.h"
#include "base/component.h"
#include "base/conllu.h"
#include "model/components.h"

namespace parlune::test {

struct TinyWord {
  const char* form;
  const char* lemma;
  const char* upos;
  const char* xpos;
};

// Sentences of a tiny treebank: determiners, nouns, verbs, a proper noun, punctuation.
inline std::vector<std::vector<TinyWord>> tiny_sentences() {
  return {
      {{"The", "the", "DET", "DT"},
       {"dog", "dog", "NOUN", "NN"},
       {"runs", "run", "VERB", "VBZ"},
       {".", ".", "PUNCT", "."}},
      {{"A", "a", "DET", "DT"},
       {"cat", "cat", "NOUN", "NN"},
       {"sleeps", "sleep", "VERB", "VBZ"},
       {".", ".", "PUNCT", "."}},
      {{"The", "the", "DET", "DT"},
       {"dogs", "dog", "NOUN", "NNS"},
       {"run", "run", "VERB", "VBP"},
       {"home", "home", "ADV", "RB"},
       {".", ".", "PUNCT", "."}},
      {{"Cats", "cat", "NOUN", "NNS"},
       {"went", "go", "VERB", "VBD"},
       {"to", "to", "ADP", "IN"},
       {"Paris", "Paris", "PROPN", "NNP"},
       {".", ".", "PUNCT", "."}},
      {{"Anna", "Anna", "PROPN", "NNP"},
       {"studies", "study", "VERB", "VBZ"},
       {"the", "the", "DET", "DT"},
       {"birds", "bird", "NOUN", "NNS"},
       {".", ".", "PUNCT", "."}},
      {{"The", "the", "DET", "DT"},
       {"bird", "bird", "NOUN", "NN"},
       {"sings", "sing", "VERB", "VBZ"},
       {"to", "to", "ADP", "IN"},
       {"the", "the", "DET", "DT"},
       {"cats", "cat", "NOUN", "NNS"},
       {".", ".", "PUNCT", "."}},
      {{"Dogs", "dog", "NOUN", "NNS"},
       {"like", "like", "VERB", "VBP"},
       {"Anna", "Anna", "PROPN", "NNP"},
       {".", ".", "PUNCT", "."}},
      {{"A", "a", "DET", "DT"},
       {"dog", "dog", "NOUN", "NN"},
       {"went", "go", "VERB", "VBD"},
       {"home", "home", "ADV", "RB"},
       {".", ".", "PUNCT", "."}},
  };
}

inline std::vector<detail::ConlluSentence> tiny_treebank() {
  std::ostringstream text;
  for (const auto& sentence : tiny_sentences()) {
    int id = 1;
    for (const TinyWord& w : sentence) {
      text << id << '\t' << w.form << '\t' << w.lemma << '\t' << w.upos << '\t' << w.xpos << "\t_\t"
           << (id == 1 ? 0 : 1) << '\t' << (id == 1 ? "root" : "dep") << "\t_\t_\n";
      ++id;
    }
    text << '\n';
  }
  std::istringstream in(text.str());
  detail::ConlluReader reader(in, "tiny.conllu");
  std::vector<detail::ConlluSentence> sentences;
  detail::ConlluSentence s;
  while (reader.next(s)) sentences.push_back(s);
  return sentences;
}

// A document of the given token texts; texts made of blanks are white-space tokens.
inline detail::Doc make_doc(const std::vector<std::string>& texts) {
  detail::Doc doc;
  for (const std::string& t : texts) {
    doc.tokens.emplace_back();
    doc.tokens.back().text = t;
    doc.is_space.push_back(t.find_first_not_of(" \t\n") == std::string::npos);
  }
  return doc;
}

// The file image of what a component writes, with its kind and format.
inline std::string image_of(const detail::Component& c) {
  detail::BinaryWriter out;
  c.write(out);
  return detail::component_image(c.name(), out);
}

// The component read back from what it wrote; the whole payload must be read.
template <class C>
std::unique_ptr<C> round_trip(const C& c) {
  auto copy = detail::read_component_image(std::string(c.name()), image_of(c), "test.bin");
  return std::unique_ptr<C>(&dynamic_cast<C&>(*copy.release()));
}

}  // namespace parlune::test
