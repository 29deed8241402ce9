#include "documents/DOCXtoText.h"

#include <zip.h>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QXmlStreamReader>
#include <algorithm>
#include <memory>
#include <vector>

#include "documents/DocumentError.h"
#include "documents/ReadControl.h"

namespace {

const QString kWordMain =
    QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString kWordStrict = QStringLiteral("http://purl.oclc.org/ooxml/wordprocessingml/main");
const QString kMarkupCompatibility =
    QStringLiteral("http://schemas.openxmlformats.org/markup-compatibility/2006");
const char kDocumentPart[] = "word/document.xml";
const char kFootnotesPart[] = "word/footnotes.xml";
const char kEndnotesPart[] = "word/endnotes.xml";
// The name kept for mc:Fallback, the second copy of content that mc:Choice already holds.
const QString kFallback = QStringLiteral("mc:Fallback");

// A note of the footnotes or endnotes part: its id and its paragraphs as one line.
struct Note {
  QString id;
  QString text;
};

// Collects the paragraphs of one WordprocessingML part fed in pieces, so that a large part is
// never held whole: the body of word/document.xml, or each note of word/footnotes.xml and
// word/endnotes.xml. Element names of the WordprocessingML namespace are kept by local name,
// mc:Fallback as kFallback, others as an empty string.
class PartTextReader {
 public:
  enum class Kind { Document, Notes };

  // `source` names the document in messages, `part` the part read.
  PartTextReader(const QString& source, const char* part, Kind kind, int maxDepth)
      : source_(source), part_(QString::fromLatin1(part)), kind_(kind), maxDepth_(maxDepth) {}

  void addData(const char* data, int size) {
    xml_.addData(QByteArray(data, size));
    readAvailable();
  }

  // Checks that the part was whole; the text of the body follows from text(), the notes from
  // notes().
  void finish() {
    if (xml_.error() == QXmlStreamReader::PrematureEndOfDocumentError)
      fail(QStringLiteral("an unexpected end"));
    if (!sawRoot_)
      fail(kind_ == Kind::Document ? QStringLiteral("no WordprocessingML document element")
                                   : QStringLiteral("no WordprocessingML notes element"));
  }

  // The body's paragraphs joined by "\n", each followed by the paragraphs of the text boxes
  // it holds.
  QString text() { return std::move(text_); }
  const std::vector<Note>& notes() const { return notes_; }
  // The ids of the footnotes and endnotes the body refers to, in order of reference.
  const QStringList& footnoteRefs() const { return footnoteRefs_; }
  const QStringList& endnoteRefs() const { return endnoteRefs_; }

 private:
  [[noreturn]] void fail(const QString& why) {
    throw DocumentError(QStringLiteral("%1 is damaged: %2 in %3").arg(source_, why, part_));
  }

  bool isWord(const QStringRef& ns) const { return ns == kWordMain || ns == kWordStrict; }
  const QString& parent() const { return names_[names_.size() - 2]; }

  void readAvailable() {
    while (!xml_.atEnd()) {
      switch (xml_.readNext()) {
        case QXmlStreamReader::StartElement:
          startElement();
          break;
        case QXmlStreamReader::EndElement:
          endElement();
          break;
        case QXmlStreamReader::Characters:
          if (inText_ && skipDepth_ < 0) target() += xml_.text();
          break;
        case QXmlStreamReader::DTD:
          fail(QStringLiteral("a document type declaration (not used by DOCX) at the start"));
        case QXmlStreamReader::Invalid:
          if (xml_.error() == QXmlStreamReader::PrematureEndOfDocumentError) return;  // more data
          fail(QStringLiteral("an XML error (%1) in line %2")
                   .arg(xml_.errorString())
                   .arg(xml_.lineNumber()));
        default:
          break;
      }
    }
  }

  QString elementName() const {
    if (isWord(xml_.namespaceUri())) return xml_.name().toString();
    if (xml_.namespaceUri() == kMarkupCompatibility && xml_.name() == QLatin1String("Fallback"))
      return kFallback;
    return QString();
  }

  QString wordAttribute(const char* name) const {
    for (const QXmlStreamAttribute& attribute : xml_.attributes())
      if (isWord(attribute.namespaceUri()) && attribute.name() == QLatin1String(name))
        return attribute.value().toString();
    return QString();
  }

  void startElement() {
    if (static_cast<int>(names_.size()) >= maxDepth_)
      fail(QStringLiteral("elements nested more than %1 deep in the XML").arg(maxDepth_));
    names_.push_back(elementName());
    const int depth = static_cast<int>(names_.size());
    const QString& name = names_.back();
    if (depth == 1) {
      startRoot(name);
    } else if (depth == 2) {
      startFlow(name, depth);
    } else if (paragraphDepth_ < 0) {
      if (containerDepth_ != depth - 1) return;  // not in the flow of text
      if (name == QLatin1String("p"))
        startParagraph(depth);
      else if (isContainer(name))
        containerDepth_ = depth;
    } else if (skipDepth_ < 0) {
      inParagraph(name, depth);
    }
  }

  void startRoot(const QString& name) {
    const bool expected = kind_ == Kind::Document
                              ? name == QLatin1String("document")
                              : name == QLatin1String("footnotes") ||
                                    name == QLatin1String("endnotes");
    if (!expected)
      fail(kind_ == Kind::Document
               ? QStringLiteral("a root element other than a WordprocessingML document")
               : QStringLiteral("a root element other than WordprocessingML notes"));
    sawRoot_ = true;
  }

  // The body of the document, or a note of the notes part: a flow of paragraphs.
  void startFlow(const QString& name, int depth) {
    if (kind_ == Kind::Document && name == QLatin1String("body")) {
      flowDepth_ = containerDepth_ = depth;
    } else if (kind_ == Kind::Notes &&
               (name == QLatin1String("footnote") || name == QLatin1String("endnote"))) {
      // Separators and continuation notices are the lines Word draws, not notes.
      if (!wordAttribute("type").isEmpty() &&
          wordAttribute("type") != QLatin1String("normal"))
        return;
      flowDepth_ = containerDepth_ = depth;
      note_ = Note{wordAttribute("id"), QString()};
    }
  }

  // Elements whose paragraphs are part of the flow, in document order: tables, their rows and
  // cells, content controls and custom XML.
  static bool isContainer(const QString& name) {
    return name == QLatin1String("tbl") || name == QLatin1String("tr") ||
           name == QLatin1String("tc") || name == QLatin1String("sdt") ||
           name == QLatin1String("sdtContent") || name == QLatin1String("customXml");
  }

  // Where the text being read goes: the innermost open text-box paragraph, or the paragraph.
  QString& target() { return boxParagraphs_.empty() ? paragraph_ : boxParagraphs_.back().second; }

  void startParagraph(int depth) {
    paragraphDepth_ = depth;
    paragraph_.clear();
  }

  void endParagraph() {
    paragraphDepth_ = -1;
    if (kind_ == Kind::Notes) {
      // A note is one line: its paragraphs joined by blanks.
      addToNote(paragraph_);
      for (const QString& box : boxes_) addToNote(box);
    } else {
      if (paragraphs_++ > 0 && !joinNext_) text_ += QLatin1Char('\n');
      joinNext_ = joinAfter_;
      joinAfter_ = false;
      text_ += paragraph_;
      for (const QString& box : boxes_) text_ += QLatin1Char('\n') + box;
    }
    boxes_.clear();
  }

  void addToNote(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return;
    if (!note_.text.isEmpty()) note_.text += QLatin1Char(' ');
    note_.text += trimmed;
  }

  // An element inside a paragraph of the flow.
  void inParagraph(const QString& name, int depth) {
    if (name == QLatin1String("txbxContent")) {
      boxDepths_.push_back(depth);  // a text box: its paragraphs follow this paragraph
    } else if (name == QLatin1String("p")) {
      if (!boxDepths_.empty()) boxParagraphs_.emplace_back(depth, QString());
      else skipDepth_ = depth;  // a paragraph nested otherwise is not text of its own
    } else if (name == kFallback || name == QLatin1String("moveFrom") ||
               name == QLatin1String("del")) {
      // A fallback repeats what its choice holds; text moved away or deleted by tracked
      // changes is no longer the document's text.
      if (name != kFallback && parent() == QLatin1String("rPr") && names_.size() >= 3 &&
          names_[names_.size() - 3] == QLatin1String("pPr"))
        joinAfter_ = true;  // the paragraph mark itself was moved or deleted: runs on
      skipDepth_ = depth;
    } else if (name == QLatin1String("t")) {
      inText_ = true;
    } else if (name == QLatin1String("footnoteReference") ||
               name == QLatin1String("endnoteReference")) {
      (name.startsWith(QLatin1Char('f')) ? footnoteRefs_ : endnoteRefs_) << wordAttribute("id");
    } else if (parent() == QLatin1String("r")) {
      if (name == QLatin1String("tab"))
        target() += QLatin1Char('\t');
      else if (name == QLatin1String("br") || name == QLatin1String("cr"))
        target() += QLatin1Char('\n');
      else if (name == QLatin1String("noBreakHyphen"))
        target() += QLatin1Char('-');
    }
  }

  void endElement() {
    const int depth = static_cast<int>(names_.size());
    if (depth == skipDepth_) skipDepth_ = -1;
    if (!boxParagraphs_.empty() && boxParagraphs_.back().first == depth) {
      boxes_ << boxParagraphs_.back().second;
      boxParagraphs_.pop_back();
    }
    if (!boxDepths_.empty() && boxDepths_.back() == depth) boxDepths_.pop_back();
    if (depth == paragraphDepth_) endParagraph();
    if (depth == containerDepth_) containerDepth_ = depth - 1;
    if (depth == flowDepth_) {
      flowDepth_ = containerDepth_ = -1;
      if (kind_ == Kind::Notes) notes_.push_back(std::move(note_));
    }
    if (names_.back() == QLatin1String("t")) inText_ = false;
    names_.pop_back();
  }

  QXmlStreamReader xml_;
  const QString source_;
  const QString part_;
  const Kind kind_;
  const int maxDepth_;
  std::vector<QString> names_;  // open elements, outermost first
  bool sawRoot_ = false;
  int flowDepth_ = -1;       // depth of w:body or of the note while inside it
  int containerDepth_ = -1;  // depth of the innermost open flow or container element
  int paragraphDepth_ = -1;  // depth of the paragraph of the flow being read
  bool joinAfter_ = false;   // this paragraph's mark was moved or deleted
  bool joinNext_ = false;    // the last paragraph's mark was moved or deleted
  int skipDepth_ = -1;       // depth of a nested element whose content is not read
  bool inText_ = false;
  QString paragraph_;                                  // the paragraph being read
  std::vector<int> boxDepths_;                         // open text boxes
  std::vector<std::pair<int, QString>> boxParagraphs_;  // open text-box paragraphs
  QStringList boxes_;  // text-box paragraphs of the paragraph being read
  int paragraphs_ = 0;
  QString text_;
  Note note_;
  std::vector<Note> notes_;
  QStringList footnoteRefs_, endnoteRefs_;
};

// The notes in the order of the body's references to them (each once), then those it does
// not refer to, in the order of their part; one line each.
QStringList notesInOrder(const std::vector<Note>& notes, const QStringList& refs) {
  QHash<QString, size_t> byId;
  for (size_t i = notes.size(); i-- > 0;) byId.insert(notes[i].id, i);  // the first of an id
  QStringList lines;
  std::vector<bool> used(notes.size(), false);
  auto take = [&](size_t i) {
    if (used[i]) return;
    used[i] = true;
    if (!notes[i].text.isEmpty()) lines << notes[i].text;
  };
  for (const QString& id : refs) {
    const auto found = byId.constFind(id);
    if (found != byId.constEnd()) take(found.value());
  }
  for (size_t i = 0; i < notes.size(); ++i) take(i);
  return lines;
}

struct ZipCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

QString zipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
  zip_error_fini(&error);
  return text;
}

QString tooLarge(const QString& name, const DocxLimits& limits) {
  return QStringLiteral(
             "the DOCX document %1 is too large: a text part unpacks to more "
             "than %2 MB")
      .arg(name)
      .arg(limits.maxXmlBytes / (1024 * 1024));
}

}  // namespace

QString docx_body_text(const QByteArray& documentXml, const DocxLimits& limits) {
  if (static_cast<std::uint64_t>(documentXml.size()) > limits.maxXmlBytes)
    throw DocumentError(QStringLiteral("word/document.xml is too large"));
  PartTextReader reader(QStringLiteral("the DOCX document"), kDocumentPart,
                        PartTextReader::Kind::Document, limits.maxDepth);
  reader.addData(documentXml.constData(), documentXml.size());
  reader.finish();
  return reader.text();
}

namespace {

// Feeds the part `partName` of an opened archive to `reader`; false when the archive has no
// such part. `name` names the document in messages.
bool readPart(zip_t* archive, const char* partName, PartTextReader& reader, const QString& name,
              const DocxLimits& limits, const ReadControl& control) {
  const zip_int64_t index = zip_name_locate(archive, partName, 0);
  if (index < 0) return false;
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) &&
      stat.size > limits.maxXmlBytes)
    throw DocumentError(tooLarge(name, limits));
  std::unique_ptr<zip_file_t, ZipFileCloser> part(zip_fopen_index(archive, index, 0));
  if (!part)
    throw DocumentError(
        QStringLiteral("%1 of %2 cannot be unpacked: %3")
            .arg(partName, name, QString::fromLocal8Bit(zip_strerror(archive))));

  std::vector<char> buffer(1 << 16);
  std::uint64_t total = 0;  // bytes really unpacked, whatever the archive claims
  for (;;) {
    const zip_int64_t got = zip_fread(part.get(), buffer.data(), buffer.size());
    if (got < 0)
      throw DocumentError(
          QStringLiteral("%1 of %2 is damaged: %3")
              .arg(partName, name, QString::fromLocal8Bit(zip_file_strerror(part.get()))));
    if (got == 0) break;
    total += static_cast<std::uint64_t>(got);
    if (total > limits.maxXmlBytes) throw DocumentError(tooLarge(name, limits));
    reader.addData(buffer.data(), static_cast<int>(got));
    control.checkStop();
    if (stat.valid & ZIP_STAT_SIZE && stat.size > 0)
      control.report(std::min(1.0, double(total) / double(stat.size)));
  }
  reader.finish();
  return true;
}

// The text of an opened archive: the body, then its footnotes and its endnotes, one line each.
QString readDocument(zip_t* archive, const QString& name, const DocxLimits& limits,
                     const ReadControl& control = {}) {
  const QString source = QStringLiteral("the DOCX document %1").arg(name);
  PartTextReader body(source, kDocumentPart, PartTextReader::Kind::Document, limits.maxDepth);
  if (!readPart(archive, kDocumentPart, body, name, limits, control))
    throw DocumentError(
        QStringLiteral("%1 is not a DOCX document: it has no %2").arg(name, kDocumentPart));
  QString text = body.text();
  const std::pair<const char*, const QStringList*> noteParts[] = {
      {kFootnotesPart, &body.footnoteRefs()}, {kEndnotesPart, &body.endnoteRefs()}};
  for (const auto& [part, refs] : noteParts) {
    PartTextReader notes(source, part, PartTextReader::Kind::Notes, limits.maxDepth);
    if (!readPart(archive, part, notes, name, limits, control)) continue;
    for (const QString& line : notesInOrder(notes.notes(), *refs)) text += QLatin1Char('\n') + line;
  }
  return text;
}

QString notZip(const QString& name, int code) {
  return QStringLiteral("%1 is not a DOCX document (it cannot be opened as a ZIP archive: %2)")
      .arg(name, zipErrorText(code));
}

}  // namespace

QString convert_docx_to_txt(const QString& path, const DocxLimits& limits,
                            const ReadControl& control) {
  checkReadableFile(path);
  const QString name = QStringLiteral("\"%1\"").arg(path);
  int code = 0;
  std::unique_ptr<zip_t, ZipCloser> archive(
      zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code));
  if (!archive) throw DocumentError(notZip(name, code));
  return readDocument(archive.get(), name, limits, control);
}

QString convert_docx_data_to_txt(const QByteArray& data, const DocxLimits& limits) {
  const QString name = QStringLiteral("in memory");
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source =
      zip_source_buffer_create(data.constData(), static_cast<zip_uint64_t>(data.size()), 0, &error);
  if (!source) {
    zip_error_fini(&error);
    throw DocumentError(notZip(name, ZIP_ER_MEMORY));
  }
  std::unique_ptr<zip_t, ZipCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
  if (!archive) {
    const int code = zip_error_code_zip(&error);
    zip_source_free(source);
    zip_error_fini(&error);
    throw DocumentError(notZip(name, code));
  }
  zip_error_fini(&error);
  return readDocument(archive.get(), name, limits);
}
