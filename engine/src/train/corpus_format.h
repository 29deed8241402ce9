// The three output formats of tagged text: CoNLL-U, vertical text and a table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "parlune/nlp.h"
#include "parlune/tag_files.h"

namespace parlune::detail {

// Appends `s` with "&", "<", ">" (and in an attribute value '"' and "'") written as XML
// entities and the characters XML 1.0 does not allow (control characters other than tab, line
// feed and carriage return, U+FFFE, U+FFFF) as U+FFFD. `s` must be valid UTF-8.
void append_xml_escaped(std::string& out, std::string_view s, bool attribute = false);

// Appends the sentence made of the word tokens tokens[words[first, last)] of the paragraph
// `text` in `format`, everything but the line that opens it (the sentence id goes there):
//   conllu    "# text = ...", a line per word, a range line before the words of a multiword
//             token, SpaceAfter=No where no blank follows, and a blank line;
//   vertical  a line per word (word, lemma, UPOS, XPOS, FEATS), the words of a multiword
//             token inside <mwt form="...">, and "</s>";
//   tsv       rows of id, word, lemma, UPOS, XPOS, FEATS (a multiword token: a row with its
//             range and written form before its words), and a blank line; the writer puts the
//             document and sentence id before every row.
// A multiword token is written whole when it lies inside the sentence.
void write_sentence(OutputFormat format, const std::string& text,
                    const std::vector<Token>& tokens, const std::vector<size_t>& words,
                    size_t first, size_t last, std::string& out);

// The line (without its line end) that opens document `id`: "# newdoc id = ID" in CoNLL-U,
// <doc id="ID"> in vertical text; in a table, the start of each of its rows, "ID<TAB>".
std::string document_marker(OutputFormat format, const std::string& id);

// The header row of a table.
inline constexpr std::string_view kTsvHeader = "doc\tsent_id\tid\tword\tlemma\tupos\txpos\tfeats\n";

}  // namespace parlune::detail
