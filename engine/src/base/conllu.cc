/*
 * Parses CoNLL-U text into ConlluSentence values and writes them back, with helpers for the
 * fine-grained tag and spacing. ConlluReader::next reads one line at a time and checks UTF-8, the
 * ten-column layout and the order of IDs. It stops at a blank line, so a whole file is read by
 * calling next until it returns false, as read_conllu_file does. The line counter lives in the
 * reader and runs across sentences, so error messages give file line numbers. write_conllu prints
 * "_" for empty columns and ends each sentence with a blank line.
 */
#include "base/conllu.h"

#include <fstream>

#include "base/platform.h"
#include "base/utf8.h"
#include "parlune/nlp.h"

namespace parlune::detail {
namespace {

// An empty range is not a number, so IDs such as "-3", "3-" or "" fail.
bool all_digits(const std::string& s, size_t from, size_t to) {
  if (from >= to) return false;
  for (size_t i = from; i < to; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// Runs longer than nine digits give -1 instead of reaching stol, which could overflow; -1 never
// equals an expected ID, which starts at 1, so such IDs fail the order checks.
long to_number(const std::string& s, size_t from, size_t to) {
  if (to - from > 9) return -1;
  return std::stol(s.substr(from, to - from));
}

}  // namespace

std::string ConlluSentence::text() const {
  // "# text = ...", also written without the blank after "=" (Vietnamese VTB train).
  static const std::string kPrefix = "# text =";
  // Returns the first matching comment; one blank after "=" is dropped when present, so "# text =
  // Hi" and "# text =Hi" both give "Hi".
  for (const auto& l : lines)
    if (l.kind == ConlluLine::Kind::Comment && l.comment.compare(0, kPrefix.size(), kPrefix) == 0)
      return l.comment.substr(kPrefix.size() + (l.comment.compare(kPrefix.size(), 1, " ") == 0));
  return "";
}

std::vector<size_t> ConlluSentence::word_indexes() const {
  std::vector<size_t> out;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].kind == ConlluLine::Kind::Word) out.push_back(i);
  return out;
}

std::vector<std::string> ConlluSentence::words() const {
  std::vector<std::string> out;
  for (const auto& l : lines)
    if (l.kind == ConlluLine::Kind::Word) out.push_back(l.cols[FORM]);
  return out;
}

ConlluReader::ConlluReader(std::istream& in, std::string name) : in_(in), name_(std::move(name)) {}

void ConlluReader::fail(const std::string& what) const {
  throw Error(name_ + ":" + std::to_string(line_number_) + ": " + what);
}

bool ConlluReader::next(ConlluSentence& sentence) {
  sentence.lines.clear();
  sentence.first_line = 0;
  std::string line;
  // Word IDs must run 1, 2, 3, ... within each sentence; multiword ranges and empty nodes do not
  // advance this counter.
  long expected_id = 1;
  while (std::getline(in_, line)) {
    ++line_number_;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The byte position in the message is 1-based.
    if (auto bad = find_invalid_utf8(line))
      fail("invalid UTF-8 at byte " + std::to_string(*bad + 1) + " of the line");
    if (line.empty()) {
      if (sentence.lines.empty()) continue;  // tolerate extra blank lines
      break;
    }
    if (sentence.lines.empty()) sentence.first_line = line_number_;
    ConlluLine parsed;
    if (line[0] == '#') {
      parsed.kind = ConlluLine::Kind::Comment;
      parsed.comment = line;
      sentence.lines.push_back(std::move(parsed));
      continue;
    }
    size_t col = 0, start = 0;
    for (;;) {
      size_t tab = line.find('\t', start);
      // The check comes before storing, so an eleventh column fails as soon as it is found.
      if (col >= kColumns)
        fail("a word line must have 10 tab-separated columns, this one has more");
      parsed.cols[col++] =
          line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    if (col != kColumns)
      fail("a word line must have 10 tab-separated columns, this one has " + std::to_string(col));
    const std::string& id = parsed.cols[ID];
    size_t dash = id.find('-'), dot = id.find('.');
    if (dash != std::string::npos) {
      if (!all_digits(id, 0, dash) || !all_digits(id, dash + 1, id.size()))
        fail("bad multiword token range '" + id + "'");
      long a = to_number(id, 0, dash), b = to_number(id, dash + 1, id.size());
      // "3-4" is accepted only when word 3 is the next word expected and the end is above the
      // start; the words themselves follow on their own lines.
      if (a != expected_id || b <= a) fail("multiword token range '" + id + "' is out of order");
      parsed.kind = ConlluLine::Kind::MultiwordToken;
    } else if (dot != std::string::npos) {
      if (!all_digits(id, 0, dot) || !all_digits(id, dot + 1, id.size()))
        fail("bad empty node ID '" + id + "'");
      parsed.kind = ConlluLine::Kind::EmptyNode;
    } else {
      if (!all_digits(id, 0, id.size())) fail("bad word ID '" + id + "'");
      if (to_number(id, 0, id.size()) != expected_id)
        fail("word ID " + id + " is out of order, expected " + std::to_string(expected_id));
      ++expected_id;
      parsed.kind = ConlluLine::Kind::Word;
    }
    if (parsed.cols[FORM].empty()) fail("the FORM column is empty");
    sentence.lines.push_back(std::move(parsed));
  }
  if (in_.bad()) fail("read error");
  // A sentence made only of comments is an error, and so are comments at the end of the file with
  // no words after them.
  if (!sentence.lines.empty() && sentence.word_indexes().empty())
    fail("the sentence starting at line " + std::to_string(sentence.first_line) + " has no words");
  // False only when no line was read before the end of the input.
  return !sentence.lines.empty();
}

std::vector<ConlluSentence> read_conllu_file(const std::string& path) {
  std::ifstream in(platform::utf8_path(path), std::ios::binary);
  if (!in) throw Error("Cannot open " + path + ".");
  ConlluReader reader(in, path);
  std::vector<ConlluSentence> out;
  ConlluSentence s;
  while (reader.next(s)) out.push_back(std::move(s));
  return out;
}

void write_conllu(std::ostream& out, const ConlluSentence& sentence) {
  for (const auto& l : sentence.lines) {
    if (l.kind == ConlluLine::Kind::Comment) {
      out << l.comment << '\n';
      continue;
    }
    for (size_t c = 0; c < kColumns; ++c) {
      if (c) out << '\t';
      // Empty columns become "_", so every word line written has ten fields.
      out << (l.cols[c].empty() ? "_" : l.cols[c]);
    }
    out << '\n';
  }
  out << '\n';
}

std::string fine_tag(const ConlluLine& line) {
  const std::string& x = line.cols[XPOS];
  // Example: XPOS "_" with UPOS "NOUN" gives "NOUN".
  return x.empty() || x == "_" ? line.cols[UPOS] : x;
}

bool has_no_space_after(const std::string& misc) {
  size_t start = 0;
  // Matches whole '|'-separated items only: "Gloss=a|SpaceAfter=No" gives true, "SpaceAfter=Nope"
  // gives false.
  while (start <= misc.size()) {
    size_t bar = misc.find('|', start);
    if (misc.compare(start, bar == std::string::npos ? std::string::npos : bar - start,
                     "SpaceAfter=No") == 0)
      return true;
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return false;
}

}  // namespace parlune::detail
