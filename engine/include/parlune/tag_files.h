// Tagging whole files: CoNLL-U with gold tokens, or raw text one sentence per line.
#pragma once

#include <iosfwd>
#include <string>

#include "parlune/nlp.h"

namespace parlune {

// Both read and write as they go, so that memory stays bounded on inputs of any size, and tag
// on `threads` threads with output identical to one thread's.

// Reads CoNLL-U from `in` (named `name` in messages), keeps its tokens, and writes it to
// `out` with LEMMA, UPOS and XPOS filled in.
// Comments, other columns, multiword-token and empty-node lines are copied unchanged.
// Throws Error "<name>:<line>: ..." on malformed input.
void tag_conllu(const Pipeline& nlp, std::istream& in, const std::string& name, std::ostream& out,
                unsigned threads = 1);

// Reads UTF-8 text, tokenizes and tags every non-empty line as one paragraph, split into
// sentences by the model's sentence splitter (one sentence when it has none), and writes
// CoNLL-U: "# text = ...", SpaceAfter=No where no blank follows, white-space tokens left out.
// A line of more than 64 KB is cut by first_piece_length into pieces tagged as sentences of
// their own, so that memory stays bounded whatever the length of a line.
// Throws Error "<name>:<line>: ..." on invalid UTF-8.
void tag_text(const Pipeline& nlp, std::istream& in, const std::string& name, std::ostream& out,
              unsigned threads = 1);

}  // namespace parlune
