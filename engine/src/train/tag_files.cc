#include "parlune/tag_files.h"

#include <algorithm>
#include <fstream>
#include <istream>
#include <memory>
#include <ostream>
#include <sstream>

#include "base/platform.h"
#include "base/char_class.h"
#include "base/conllu.h"
#include "base/utf8.h"
#include "train/corpus_format.h"
#include "train/ordered_work.h"

namespace parlune {
namespace {

using namespace detail;

// A batch of work for one thread: this many lines, or lines of about this many bytes.
constexpr size_t kBatchLines = 256;
constexpr size_t kBatchBytes = 64 * 1024;

void check_stop(const TagOptions& options) {
  if (options.stop && options.stop->load()) throw Interrupted();
}

// Opens documents[index]: its own stream, or its file.
class DocumentReader {
 public:
  DocumentReader(const Document& document, const TagOptions& options) : document_(document) {
    if (document.stream) return;
    file_.open(platform::utf8_path(document.path), std::ios::binary);
    if (!file_) {
      check_stop(options);  // an open cut short by a signal
      throw Error("Cannot open " + document.path + ".");
    }
  }
  std::istream& stream() { return document_.stream ? *document_.stream : file_; }

 private:
  const Document& document_;
  std::ifstream file_;
};

// ---- CoNLL-U ----

void tag_conllu_stream(const Pipeline& nlp, std::istream& in, const std::string& name,
                       std::ostream& out, const std::string& before_first,
                       const TagOptions& options, TagProgress& progress) {
  const auto enabled = nlp.enabled_components();
  const bool fills_feats =
      std::find(enabled.begin(), enabled.end(), "morphologizer") != enabled.end();
  ConlluReader reader(in, name);
  auto read = [&](std::vector<ConlluSentence>& batch) {
    size_t lines = 0;
    while (lines < kBatchLines) {
      check_stop(options);
      batch.emplace_back();
      if (!reader.next(batch.back())) {
        batch.pop_back();
        check_stop(options);  // a read cut short by a signal looks like the end
        break;
      }
      lines += batch.back().lines.size();
    }
    return !batch.empty();
  };
  struct Tagged {
    std::string text;
    size_t words = 0;
  };
  auto work = [&nlp, fills_feats](std::vector<ConlluSentence>& batch, Tagged& result) {
    std::ostringstream text;
    for (ConlluSentence& sentence : batch) {
      const std::vector<Token> tokens = nlp.tag_words(sentence.words());
      size_t k = 0;
      for (size_t index : sentence.word_indexes()) {
        auto& cols = sentence.lines[index].cols;
        const Token& t = tokens[k++];
        cols[LEMMA] = t.lemma.empty() ? "_" : t.lemma;
        cols[UPOS] = t.pos.empty() ? "_" : t.pos;
        cols[XPOS] = t.tag.empty() ? "_" : t.tag;
        if (fills_feats) cols[FEATS] = t.morph.empty() ? "_" : t.morph;
      }
      result.words += tokens.size();
      write_conllu(text, sentence);
    }
    result.text = text.str();
  };
  bool first = true;
  auto write = [&](const Tagged& result) {
    if (first && !result.text.empty()) out << before_first;
    first = first && result.text.empty();
    out << result.text;
    progress.tokens += result.words;
    if (options.progress) options.progress(progress);
    check_stop(options);
  };
  run_in_order<std::vector<ConlluSentence>, Tagged>(options.threads, read, work, write);
}

// ---- Text ----

// A paragraph of text or a piece of one, or the start or end of a document.
struct TextPiece {
  enum Kind { Text, DocumentStart, DocumentEnd };
  Kind kind = Text;
  size_t document = 0;
  bool paragraph_start = false, paragraph_end = false;
  std::string text;
};

struct TextBatch {
  std::vector<TextPiece> pieces;
  size_t bytes_read = 0;  // input bytes read up to the end of this batch
};

// The formatted sentences of a batch; the lines that open sentences are added by the writer,
// which numbers them: one goes before every offset in `sentences`. Piece k holds the
// sentences from sentences_before[k] to sentences_before[k + 1].
struct TaggedText {
  std::vector<TextPiece> pieces;  // of the batch, without their text
  size_t bytes_read = 0;
  std::string text;
  std::vector<size_t> sentences;
  std::vector<size_t> sentences_before;
  size_t words = 0;
};

// Hands out the documents' text in pieces: a paragraph each, or pieces of at most kBatchBytes
// of a longer one, so that memory does not grow with the length of a paragraph.
class TextReader {
 public:
  TextReader(const std::vector<Document>& documents, const TagOptions& options)
      : documents_(documents), options_(options) {}

  bool read(TextBatch& batch) {
    size_t bytes = 0;
    while (batch.pieces.size() < kBatchLines && bytes < kBatchBytes && next(batch, bytes)) {
    }
    batch.bytes_read = bytes_read_;
    return !batch.pieces.empty();
  }

 private:
  // Adds one piece to the batch; false after the end of the last document.
  bool next(TextBatch& batch, size_t& bytes) {
    for (;;) {
      const size_t rest = paragraph_.size() - done_;
      if ((closed_ && (rest > 0 || started_)) || rest > kBatchBytes) {
        TextPiece piece;
        piece.document = document_;
        piece.paragraph_start = !started_;
        const std::string_view text = std::string_view(paragraph_).substr(done_);
        const size_t length = first_piece_length(text, kBatchBytes);
        piece.text = text.substr(0, length);
        done_ += length;
        bytes += length;
        started_ = true;
        piece.paragraph_end = closed_ && done_ == paragraph_.size();
        if (piece.paragraph_end) clear_paragraph();
        batch.pieces.push_back(std::move(piece));
        return true;
      }
      closed_ = false;
      if (!reader_) {
        if (next_document_ >= documents_.size()) return false;
        document_ = next_document_++;
        reader_ = std::make_unique<DocumentReader>(documents_[document_], options_);
        line_number_ = 0;
        push_marker(batch, TextPiece::DocumentStart);
        return true;
      }
      if (ending_) {
        reader_.reset();
        ending_ = false;
        push_marker(batch, TextPiece::DocumentEnd);
        return true;
      }
      read_line();
    }
  }

  void push_marker(TextBatch& batch, TextPiece::Kind kind) {
    TextPiece piece;
    piece.kind = kind;
    piece.document = document_;
    batch.pieces.push_back(std::move(piece));
  }

  void clear_paragraph() {
    paragraph_.clear();
    done_ = 0;
    closed_ = started_ = false;
  }

  // Reads the next line into the paragraph; closes it at its end or at the end of the document.
  void read_line() {
    check_stop(options_);
    std::istream& in = reader_->stream();
    const std::string& name = documents_[document_].id;
    if (!std::getline(in, line_)) {
      check_stop(options_);  // a read cut short by a signal looks like the end
      if (in.bad()) throw Error(name + ": read error");
      closed_ = ending_ = true;
      return;
    }
    bytes_read_ += line_.size() + !in.eof();
    ++line_number_;
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    if (line_number_ == 1 && line_.compare(0, 3, "\xEF\xBB\xBF") == 0) line_.erase(0, 3);
    if (auto bad = find_invalid_utf8(line_))
      throw Error(name + ":" + std::to_string(line_number_) + ": invalid UTF-8 at byte " +
                  std::to_string(*bad + 1) + " of the line");
    if (options_.paragraphs == Paragraphs::lines) {
      if (line_.empty()) return;
      paragraph_.swap(line_);
      closed_ = true;
      return;
    }
    if (line_.empty() || is_white_space(line_)) {
      closed_ = true;
      return;
    }
    // Only the text not handed out yet is kept: at most kBatchBytes.
    paragraph_.erase(0, done_);
    done_ = 0;
    if (!paragraph_.empty() || started_) paragraph_.push_back(' ');
    paragraph_ += line_;
  }

  const std::vector<Document>& documents_;
  const TagOptions& options_;
  size_t document_ = 0, next_document_ = 0;
  std::unique_ptr<DocumentReader> reader_;
  bool ending_ = false;
  size_t line_number_ = 0, bytes_read_ = 0;
  std::string line_;
  std::string paragraph_;  // the text not handed out yet starts at done_
  size_t done_ = 0;
  bool closed_ = false;   // no more lines join the paragraph
  bool started_ = false;  // a piece of the paragraph went out already
};

// Tags one paragraph (or piece) and writes its sentences: those of the model's sentence
// splitter, or the whole text when the model has none. A sentence never starts inside a
// multiword token.
void tag_piece(const Pipeline& nlp, OutputFormat format, const std::string& text,
               TaggedText& result) {
  const std::vector<Token> tokens = nlp(text);
  std::vector<size_t> words;
  std::vector<unsigned char> starts;  // per word: a sentence may start there
  for (size_t i = 0; i < tokens.size();) {
    const size_t count = written_token(tokens, i).second;
    for (size_t k = i; k < i + count; ++k) {
      if (is_white_space(tokens[k].text)) continue;
      words.push_back(k);
      starts.push_back(k == i && tokens[k].sent_start);
    }
    i += count;
  }
  result.words += words.size();
  size_t first = 0;
  for (size_t w = 1; w <= words.size(); ++w) {
    if (w < words.size() && !starts[w]) continue;
    result.sentences.push_back(result.text.size());
    write_sentence(format, text, tokens, words, first, w, result.text);
    first = w;
  }
}

// Writes the tagged batches with the document, paragraph and sentence lines around them.
class TextWriter {
 public:
  TextWriter(const std::vector<Document>& documents, DocumentOutput& output,
             const TagOptions& options)
      : documents_(documents), output_(output), options_(options) {
    sentence_number_ = options.sentences_before;
  }

  void write(const TaggedText& result) {
    size_t from = 0;
    for (size_t k = 0; k < result.pieces.size(); ++k) {
      const TextPiece& piece = result.pieces[k];
      if (piece.kind == TextPiece::DocumentStart) {
        begin_document(piece.document);
        continue;
      }
      if (piece.kind == TextPiece::DocumentEnd) {
        end_document(piece.document);
        continue;
      }
      if (piece.paragraph_start) paragraph_pending_ = true;
      for (size_t s = result.sentences_before[k]; s < result.sentences_before[k + 1]; ++s) {
        const size_t end = s + 1 < result.sentences.size() ? result.sentences[s + 1]
                                                           : result.text.size();
        write_sentence_lines(std::string_view(result.text).substr(from, end - from));
        from = end;
      }
      if (piece.paragraph_end) {
        if (paragraph_open_ && options_.format == OutputFormat::vertical) *out_ << "</p>\n";
        paragraph_open_ = paragraph_pending_ = false;
      }
    }
    progress_.tokens += result.words;
    progress_.bytes_read = result.bytes_read;
    if (options_.progress) options_.progress(progress_);
    check_stop(options_);
  }

 private:
  void begin_document(size_t index) {
    bool fresh = false;
    out_ = &output_.begin(index, fresh);
    document_ = index;
    document_named_ = false;
    if (options_.number_per_document) sentence_number_ = 0;
    if (fresh && options_.format == OutputFormat::tsv) *out_ << kTsvHeader;
    if (options_.format == OutputFormat::vertical)
      *out_ << document_marker(OutputFormat::vertical, documents_[index].id) << '\n';
  }

  void end_document(size_t index) {
    if (options_.format == OutputFormat::vertical) *out_ << "</doc>\n";
    output_.end(index);
    ++progress_.documents;
  }

  void write_sentence_lines(std::string_view sentence) {
    std::ostream& out = *out_;
    const std::string id = options_.sent_id_prefix + std::to_string(++sentence_number_);
    switch (options_.format) {
      case OutputFormat::conllu:
        if (!document_named_ && options_.name_documents)
          out << document_marker(OutputFormat::conllu, documents_[document_].id) << '\n';
        document_named_ = true;
        out << "# sent_id = " << id << '\n' << sentence;
        return;
      case OutputFormat::vertical: {
        if (paragraph_pending_ && !paragraph_open_) out << "<p>\n";
        paragraph_open_ = true;
        std::string line = "<s id=\"";
        append_xml_escaped(line, id, true);
        out << line << "\">\n" << sentence;
        return;
      }
      case OutputFormat::tsv: {
        const std::string prefix = documents_[document_].id + "\t" + id + "\t";
        for (size_t at = 0; at < sentence.size();) {
          const size_t end = sentence.find('\n', at) + 1;
          if (end > at + 1) out << prefix;
          out << sentence.substr(at, end - at);
          at = end;
        }
        return;
      }
    }
  }

  const std::vector<Document>& documents_;
  DocumentOutput& output_;
  const TagOptions& options_;
  std::ostream* out_ = nullptr;
  size_t document_ = 0;
  bool document_named_ = false;
  bool paragraph_pending_ = false, paragraph_open_ = false;
  size_t sentence_number_ = 0;
  TagProgress progress_;
};

// One stream for one document.
class SingleOutput : public DocumentOutput {
 public:
  explicit SingleOutput(std::ostream& out) : out_(out) {}
  std::ostream& begin(size_t, bool& fresh) override {
    fresh = true;
    return out_;
  }
  void end(size_t) override {}

 private:
  std::ostream& out_;
};

// Tags the stream `in` as one unnamed document with `tag_documents`.
template <typename TagDocuments>
void tag_stream(TagDocuments tag_documents, const Pipeline& nlp, std::istream& in,
                const std::string& name, std::ostream& out, unsigned threads) {
  TagOptions options;
  options.threads = threads;
  options.name_documents = false;
  SingleOutput output(out);
  tag_documents(nlp, {Document{name, "", &in}}, output, options);
}

}  // namespace

void tag_conllu(const Pipeline& nlp, std::istream& in, const std::string& name, std::ostream& out,
                unsigned threads) {
  tag_stream(tag_conllu_documents, nlp, in, name, out, threads);
}

void tag_text(const Pipeline& nlp, std::istream& in, const std::string& name, std::ostream& out,
              unsigned threads) {
  tag_stream(tag_text_documents, nlp, in, name, out, threads);
}

void tag_conllu_documents(const Pipeline& nlp, const std::vector<Document>& documents,
                          DocumentOutput& output, const TagOptions& options) {
  TagProgress progress;
  for (size_t i = 0; i < documents.size(); ++i) {
    check_stop(options);
    DocumentReader reader(documents[i], options);
    bool fresh = false;
    std::ostream& out = output.begin(i, fresh);
    const std::string marker =
        options.name_documents ? document_marker(OutputFormat::conllu, documents[i].id) + "\n"
                               : std::string();
    tag_conllu_stream(nlp, reader.stream(), documents[i].id, out, marker, options, progress);
    output.end(i);
    ++progress.documents;
    if (options.progress) options.progress(progress);
  }
}

void tag_text_documents(const Pipeline& nlp, const std::vector<Document>& documents,
                        DocumentOutput& output, const TagOptions& options) {
  TextReader reader(documents, options);
  TextWriter writer(documents, output, options);
  auto work = [&](const TextBatch& batch, TaggedText& result) {
    result.sentences_before.push_back(0);
    result.bytes_read = batch.bytes_read;
    for (const TextPiece& piece : batch.pieces) {
      if (piece.kind == TextPiece::Text) tag_piece(nlp, options.format, piece.text, result);
      result.sentences_before.push_back(result.sentences.size());
      result.pieces.push_back(
          {piece.kind, piece.document, piece.paragraph_start, piece.paragraph_end, {}});
    }
  };
  run_in_order<TextBatch, TaggedText>(
      options.threads, [&](TextBatch& batch) { return reader.read(batch); }, work,
      [&](const TaggedText& result) { writer.write(result); });
}

}  // namespace parlune
