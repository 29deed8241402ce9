// Where an unfinished output of tag_text_documents or tag_conllu_documents continues.
#include <istream>
#include <string>

#include "parlune/tag_files.h"
#include "train/corpus_format.h"

namespace parlune {

// Reads the partial output line by line and keeps, for the last document line found, the byte
// offset of that line, the document's index and the number of sentences before it. A last line
// with no line end is ignored. Resuming therefore redoes the last document begun.
ResumePoint resume_point(std::istream& partial, OutputFormat format,
                         const std::vector<Document>& documents) {
  ResumePoint point;
  size_t offset = 0, sentences = 0, matched = 0;
  bool found = false;
  std::string marker, line;  // marker: the one of documents[matched - 1]
  auto opens_document = [&](const std::string& line) {
    if (format == OutputFormat::tsv)  // a row of another document than the one before
      return !line.empty() && offset > 0 && !(found && line.compare(0, marker.size(), marker) == 0);
    return line.compare(0, format == OutputFormat::conllu ? 14 : 9,
                        format == OutputFormat::conllu ? "# newdoc id = " : "<doc id=\"") == 0;
  };
  auto opens_sentence = [&](const std::string& line) {
    switch (format) {
      case OutputFormat::conllu: return line.compare(0, 12, "# sent_id = ") == 0;
      case OutputFormat::vertical: return line.compare(0, 7, "<s id=\"") == 0;
      case OutputFormat::tsv: return line.empty();  // the blank line after a sentence
    }
    return false;
  };
  while (std::getline(partial, line)) {
    if (partial.eof()) break;  // a line cut short
    if (opens_document(line)) {
      size_t next = matched;
      // The search starts after the last matched document, so the markers must appear in input
      // order; a marker found nowhere throws.
      while (next < documents.size() &&
             (marker = detail::document_marker(format, documents[next].id),
              format == OutputFormat::tsv ? line.compare(0, marker.size(), marker) != 0
                                          : line != marker))
        ++next;
      if (next == documents.size())
        throw Error("The unfinished output does not hold these inputs in this order: line " +
                    line.substr(0, 200));
      matched = next + 1;
      found = true;
      point = {offset, next, sentences};
    }
    sentences += opens_sentence(line);
    // The +1 counts the '\n' that getline removed.
    offset += line.size() + 1;
  }
  return point;
}

}  // namespace parlune
