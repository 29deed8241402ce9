/*
 * Writes tagged tokens sentence by sentence as CoNLL-U, as an XML-like vertical format, or as
 * tab-separated columns. A sentence is the range [first, last) of `words`, and each word is an
 * index into `tokens`. `written_token` groups tokens that share one written form. `for_each_word`
 * reports each group that lies wholly inside the sentence before its words, as a range line or an
 * `mwt` element. `write_sentence` picks the writer by format and appends to `out`,
 * `document_marker` gives a document's opening line, and the vertical writer escapes its text
 * through `append_xml_escaped`.
 */
#include "train/corpus_format.h"

#include "base/utf8.h"

namespace parlune::detail {
namespace {

// An empty lemma, tag or feature value is written as "_". The blank is a static, so the returned
// reference stays valid after the call.
const std::string& or_blank(const std::string& s) {
  static const std::string kBlank = "_";
  return s.empty() ? kBlank : s;
}

// The MISC column of a token (or multiword token) whose last word is tokens[words[w]]: a
// blank follows when the word has its single blank, or white space comes next.
const char* space_misc(const std::vector<Token>& tokens, const std::vector<size_t>& words, size_t w,
                       bool final) {
  const size_t i = words[w];
  // The word also counts as spaced when the next word is not token i+1. The sentence's last word
  // always gets "_".
  const bool spaced = tokens[i].space_after || (w + 1 < words.size() && words[w + 1] != i + 1);
  return spaced || final ? "_" : "SpaceAfter=No";
}

// The sentence text from its first to its last word.
std::string_view sentence_text(const std::string& text, const std::vector<Token>& tokens,
                               const std::vector<size_t>& words, size_t first, size_t last) {
  size_t begin = 0, end = 0, offset = 0;
  // Rebuilds byte offsets by walking the written forms from token 0 and adding one byte after each
  // group whose last token has space_after. For example, "Hi" (spaced) then "there" occupy bytes
  // 0–2 and 3–8, so a sentence holding only the second word yields text[3, 8). The result is right
  // only if `text` is laid out exactly this way.
  for (size_t i = 0; i <= words[last - 1];) {
    const auto [written, count] = written_token(tokens, i);
    if (i <= words[first] && words[first] < i + count) begin = offset;
    offset += written.size();
    if (words[last - 1] < i + count) end = offset;
    offset += tokens[i + count - 1].space_after;
    i += count;
  }
  return std::string_view(text).substr(begin, end - begin);
}

// Calls range(w, count, written) before the words of a multiword token that lies inside the
// sentence, and word(w, inside) for every word, `inside` when it belongs to such a token.
template <typename Range, typename Word>
void for_each_word(const std::vector<Token>& tokens, const std::vector<size_t>& words,
                   size_t first, size_t last, Range range, Word word) {
  size_t range_end = first;  // words before it belong to a range already opened
  for (size_t w = first; w < last; ++w) {
    if (w >= range_end) {
      const auto [written, count] = written_token(tokens, words[w]);
      // A multiword token that runs past `last` is not opened, and its words are then reported
      // with inside false.
      if (count > 1 && w + count <= last) {
        range_end = w + count;
        range(w, count, written);
      }
    }
    word(w, w < range_end);
  }
}

void append_fields(std::string& out, const Token& t, char separator) {
  out.append(or_blank(t.lemma)).push_back(separator);
  out.append(or_blank(t.pos)).push_back(separator);
  out.append(or_blank(t.tag)).push_back(separator);
  out.append(or_blank(t.morph));
}

void write_conllu(const std::string& text, const std::vector<Token>& tokens,
                  const std::vector<size_t>& words, size_t first, size_t last, std::string& out) {
  out.append("# text = ").append(sentence_text(text, tokens, words, first, last)).append("\n");
  size_t range_last = 0;
  for_each_word(
      tokens, words, first, last,
      [&](size_t w, size_t count, const std::string& written) {
        range_last = w + count - 1;
        // IDs are 1-based within the sentence, so a range over words first+2 and first+3 is
        // written "3-4".
        out.append(std::to_string(w - first + 1)).append("-");
        out.append(std::to_string(w - first + count)).append("\t").append(written);
        out.append("\t_\t_\t_\t_\t_\t_\t_\t");
        // The range line carries its last word's spacing, and the words inside it get "_" in MISC.
        out.append(space_misc(tokens, words, range_last, range_last + 1 == last)).append("\n");
      },
      [&](size_t w, bool inside) {
        const Token& t = tokens[words[w]];
        out.append(std::to_string(w - first + 1)).append("\t").append(t.text).append("\t");
        append_fields(out, t, '\t');
        // HEAD, DEPREL and DEPS are left blank.
        out.append("\t_\t_\t_\t");
        out.append(inside ? "_" : space_misc(tokens, words, w, w + 1 == last)).append("\n");
      });
  out.append("\n");
}

void write_vertical(const std::vector<Token>& tokens, const std::vector<size_t>& words,
                    size_t first, size_t last, std::string& out) {
  size_t range_end = first;
  for_each_word(
      tokens, words, first, last,
      [&](size_t w, size_t count, const std::string& written) {
        range_end = w + count;
        out.append("<mwt form=\"");
        append_xml_escaped(out, written, true);
        out.append("\">\n");
      },
      [&](size_t w, bool) {
        const Token& t = tokens[words[w]];
        append_xml_escaped(out, t.text);
        out.push_back('\t');
        std::string fields;
        append_fields(fields, t, '\t');
        // The fields are joined with tabs before escaping, and tabs pass through the escaping
        // unchanged.
        append_xml_escaped(out, fields);
        out.push_back('\n');
        // Closes the element after the range's last word.
        if (w + 1 == range_end) out.append("</mwt>\n");
      });
  out.append("</s>\n");
}

void write_tsv(const std::vector<Token>& tokens, const std::vector<size_t>& words, size_t first,
               size_t last, std::string& out) {
  for_each_word(
      tokens, words, first, last,
      [&](size_t w, size_t count, const std::string& written) {
        out.append(std::to_string(w - first + 1)).append("-");
        out.append(std::to_string(w - first + count)).append("\t").append(written);
        out.append("\t_\t_\t_\t_\n");
      },
      [&](size_t w, bool) {
        const Token& t = tokens[words[w]];
        out.append(std::to_string(w - first + 1)).append("\t").append(t.text).append("\t");
        append_fields(out, t, '\t');
        out.push_back('\n');
      });
  out.append("\n");
}

}  // namespace

void append_xml_escaped(std::string& out, std::string_view s, bool attribute) {
  for (size_t i = 0; i < s.size();) {
    const size_t start = i;
    const char32_t c = next_code_point(s, i);
    switch (c) {
      case '&': out.append("&amp;"); break;
      case '<': out.append("&lt;"); break;
      case '>': out.append("&gt;"); break;
      case '"': out.append(attribute ? "&quot;" : "\""); break;
      case '\'': out.append(attribute ? "&apos;" : "'"); break;
      default:
        // C0 control characters other than tab, newline and carriage return, plus U+FFFE and
        // U+FFFF, are replaced by a fixed three-byte sequence. Every other code point is copied as
        // the exact bytes that next_code_point consumed.
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF)
          out.append("\xEF\xBF\xBD");
        else
          out.append(s, start, i - start);
    }
  }
}

std::string document_marker(OutputFormat format, const std::string& id) {
  switch (format) {
    case OutputFormat::conllu: return "# newdoc id = " + id;
    case OutputFormat::vertical: {
      std::string line = "<doc id=\"";
      append_xml_escaped(line, id, true);
      return line + "\">";
    }
    // In tsv the id is followed by a tab.
    case OutputFormat::tsv: return id + "\t";
  }
  // Reached only for a value outside the three listed formats.
  return {};
}

void write_sentence(OutputFormat format, const std::string& text, const std::vector<Token>& tokens,
                    const std::vector<size_t>& words, size_t first, size_t last, std::string& out) {
  switch (format) {
    case OutputFormat::conllu: return write_conllu(text, tokens, words, first, last, out);
    case OutputFormat::vertical: return write_vertical(tokens, words, first, last, out);
    case OutputFormat::tsv: return write_tsv(tokens, words, first, last, out);
  }
}

}  // namespace parlune::detail
