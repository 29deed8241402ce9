// Tagging whole files: CoNLL-U with gold tokens, or raw text, one document or many.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "parlune/nlp.h"

namespace parlune {

// All read and write as they go, so that memory stays bounded on inputs of any size, and tag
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

// One input of a run of several.
struct Document {
  std::string id;                // its name in the output and in messages
  std::string path;              // the file to read, when `stream` is null
  std::istream* stream = nullptr;
};

// Where the output of each document goes: one stream for all, or one file each.
class DocumentOutput {
 public:
  virtual ~DocumentOutput() = default;
  // The stream for documents[index]; `fresh` is set when it starts an output of its own
  // (a table's header row goes first).
  virtual std::ostream& begin(std::size_t index, bool& fresh) = 0;
  // Every byte of documents[index] is written.
  virtual void end(std::size_t index) = 0;
};

enum class OutputFormat {
  conllu,    // CoNLL-U; "# newdoc id = ID" before the first sentence of a named document
  vertical,  // a token a line (word, lemma, UPOS, XPOS, FEATS) in <doc>, <p>, <s> and <mwt>
  tsv,       // a header row, then doc, sent_id, id, word, lemma, UPOS, XPOS, FEATS rows
};

enum class Paragraphs {
  lines,  // every non-empty line is a paragraph
  blank,  // paragraphs end at blank lines; the lines inside are joined by a blank
};

// Counts handed to TagOptions::progress.
struct TagProgress {
  std::size_t documents = 0;   // documents written completely
  std::size_t tokens = 0;      // words written
  std::size_t bytes_read = 0;  // input bytes read
};

// Thrown when TagOptions::stop is set; what was written ends at a whole batch of sentences.
class Interrupted : public Error {
 public:
  Interrupted() : Error("interrupted") {}
};

struct TagOptions {
  OutputFormat format = OutputFormat::conllu;
  Paragraphs paragraphs = Paragraphs::lines;
  std::string sent_id_prefix;          // sentence ids are this prefix and a number
  bool name_documents = true;          // CoNLL-U output gets "# newdoc id" lines
  bool number_per_document = false;    // sentence numbers start again in every document
  std::size_t sentences_before = 0;    // sentences numbered before the first document
  unsigned threads = 1;
  const std::atomic<bool>* stop = nullptr;         // checked for every line read and batch written
  std::function<void(const TagProgress&)> progress;  // after every batch, on the calling thread
};

// Tags the text of every document in order, as tag_text does, paragraphs as `paragraphs`
// says, and writes them in `format` to `output`. Documents are read one after the other, so
// threads work across their boundaries. Throws Error on a file that cannot be read or on
// invalid UTF-8 ("<id>:<line>: ..."), Interrupted when `stop` is set.
void tag_text_documents(const Pipeline& nlp, const std::vector<Document>& documents,
                        DocumentOutput& output, const TagOptions& options);

// Tags CoNLL-U documents in order, as tag_conllu does; the output is CoNLL-U only, and
// `paragraphs`, `sent_id_prefix` and the numbering are not used.
void tag_conllu_documents(const Pipeline& nlp, const std::vector<Document>& documents,
                          DocumentOutput& output, const TagOptions& options);

// Where a run over `documents` in `format` continues the output `partial` that an earlier run
// over the same documents left unfinished: the output is cut before the line that opens the
// last document found in it (which may be incomplete) and tagging starts again with that
// document and the sentence number after those kept. Throws Error when the documents found are
// not these documents in this order.
struct ResumePoint {
  std::size_t bytes = 0;      // of `partial` to keep
  std::size_t document = 0;   // index of the first document to tag
  std::size_t sentences = 0;  // sentences in the bytes kept
};
ResumePoint resume_point(std::istream& partial, OutputFormat format,
                         const std::vector<Document>& documents);

}  // namespace parlune
