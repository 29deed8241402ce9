// Reading and writing CoNLL-U treebanks.
#pragma once

#include <array>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace parlune::detail {

enum Column { ID, FORM, LEMMA, UPOS, XPOS, FEATS, HEAD, DEPREL, DEPS, MISC, kColumns };

struct ConlluLine {
  enum class Kind { Comment, Word, MultiwordToken, EmptyNode };
  Kind kind = Kind::Comment;
  std::string comment;                     // whole line, for comments
  std::array<std::string, kColumns> cols;  // for the other kinds
};

struct ConlluSentence {
  std::vector<ConlluLine> lines;  // in file order
  size_t first_line = 0;          // 1-based line number of the first line

  // The value of the "# text = ..." comment, or "" when there is none.
  std::string text() const;
  // Indexes into `lines` of the word lines (integer IDs), in order.
  std::vector<size_t> word_indexes() const;
  // FORM of every word line, in order.
  std::vector<std::string> words() const;
};

// Reads sentences one by one; throws Error "<name>:<line>: <problem>" on malformed input
// (wrong column count, bad or out-of-order IDs, empty FORM, invalid UTF-8).
class ConlluReader {
 public:
  ConlluReader(std::istream& in, std::string name);
  // Fills `sentence` with the next sentence; false at the end of the input.
  bool next(ConlluSentence& sentence);

 private:
  [[noreturn]] void fail(const std::string& what) const;
  std::istream& in_;
  std::string name_;
  size_t line_number_ = 0;
};

// Reads a whole file; throws Error when it cannot be opened or is malformed.
std::vector<ConlluSentence> read_conllu_file(const std::string& path);

// Writes a sentence followed by a blank line.
void write_conllu(std::ostream& out, const ConlluSentence& sentence);

// The fine-grained tag of a word line: its XPOS, or its UPOS where the treebank has none.
std::string fine_tag(const ConlluLine& line);

// True when the MISC column holds SpaceAfter=No.
bool has_no_space_after(const std::string& misc);

}  // namespace parlune::detail
