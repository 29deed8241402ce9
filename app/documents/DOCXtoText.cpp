#include "documents/DOCXtoText.h"

#include <zip.h>
#include <QFile>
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
const char kDocumentPart[] = "word/document.xml";

// Collects body paragraphs from word/document.xml fed in pieces, so that a large part is
// never held whole. Element names of the WordprocessingML namespace are kept by local name,
// others as an empty string.
class BodyTextReader {
 public:
  // `source` names the document in messages.
  BodyTextReader(const QString& source, int maxDepth) : source_(source), maxDepth_(maxDepth) {}

  void addData(const char* data, int size) {
    xml_.addData(QByteArray(data, size));
    readAvailable();
  }

  QString finish() {
    if (xml_.error() == QXmlStreamReader::PrematureEndOfDocumentError)
      fail(QStringLiteral("an unexpected end"));
    if (!sawDocument_) fail(QStringLiteral("no WordprocessingML document element"));
    return std::move(text_);
  }

 private:
  [[noreturn]] void fail(const QString& why) {
    throw DocumentError(QStringLiteral("%1 is damaged: %2 in %3").arg(source_, why, kDocumentPart));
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
          if (inText_ && skipDepth_ < 0) text_ += xml_.text();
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

  void startElement() {
    if (static_cast<int>(names_.size()) >= maxDepth_)
      fail(QStringLiteral("elements nested more than %1 deep in the XML").arg(maxDepth_));
    names_.push_back(isWord(xml_.namespaceUri()) ? xml_.name().toString() : QString());
    const int depth = static_cast<int>(names_.size());
    const QString& name = names_.back();
    if (depth == 1) {
      if (name != QLatin1String("document"))
        fail(QStringLiteral("a root element other than a WordprocessingML document"));
      sawDocument_ = true;
    } else if (depth == 2 && name == QLatin1String("body")) {
      bodyDepth_ = depth;
      containerDepth_ = depth;
    } else if (paragraphDepth_ < 0) {
      if (containerDepth_ != depth - 1) return;  // not in the body's flow of text
      if (name == QLatin1String("p"))
        startParagraph(depth);
      else if (isContainer(name))
        containerDepth_ = depth;
    } else if (skipDepth_ < 0) {
      inParagraph(name, depth);
    }
  }

  // Elements of the body whose paragraphs are the body's text, in document order: tables,
  // their rows and cells, content controls and custom XML.
  static bool isContainer(const QString& name) {
    return name == QLatin1String("tbl") || name == QLatin1String("tr") ||
           name == QLatin1String("tc") || name == QLatin1String("sdt") ||
           name == QLatin1String("sdtContent") || name == QLatin1String("customXml");
  }

  void startParagraph(int depth) {
    if (paragraphs_++ > 0 && !joinNext_) text_ += QLatin1Char('\n');
    joinNext_ = false;
    paragraphDepth_ = depth;
  }

  // An element inside a body paragraph.
  void inParagraph(const QString& name, int depth) {
    if (name == QLatin1String("p") || name == QLatin1String("txbxContent") ||
        name == QLatin1String("moveFrom") || name == QLatin1String("del")) {
      // Text boxes and other nested paragraphs are not body text; text moved away or deleted
      // by tracked changes is no longer the document's text.
      if (name == QLatin1String("moveFrom") || name == QLatin1String("del")) {
        // In the properties of the paragraph mark: the mark itself was moved or deleted, so
        // this paragraph runs on into the next.
        if (parent() == QLatin1String("rPr") && names_.size() >= 3 &&
            names_[names_.size() - 3] == QLatin1String("pPr"))
          joinNext_ = true;
      }
      skipDepth_ = depth;
    } else if (name == QLatin1String("t")) {
      inText_ = true;
    } else if (parent() == QLatin1String("r")) {
      if (name == QLatin1String("tab"))
        text_ += QLatin1Char('\t');
      else if (name == QLatin1String("br") || name == QLatin1String("cr"))
        text_ += QLatin1Char('\n');
      else if (name == QLatin1String("noBreakHyphen"))
        text_ += QLatin1Char('-');
    }
  }

  void endElement() {
    const int depth = static_cast<int>(names_.size());
    if (depth == skipDepth_) skipDepth_ = -1;
    if (depth == paragraphDepth_) paragraphDepth_ = -1;
    if (depth == containerDepth_) containerDepth_ = depth - 1;
    if (depth == bodyDepth_) bodyDepth_ = containerDepth_ = -1;
    if (names_.back() == QLatin1String("t")) inText_ = false;
    names_.pop_back();
  }

  QXmlStreamReader xml_;
  const QString source_;
  const int maxDepth_;
  std::vector<QString> names_;  // open elements, outermost first
  bool sawDocument_ = false;
  int bodyDepth_ = -1;       // depth of w:body while inside it
  int containerDepth_ = -1;  // depth of the innermost open body or container element
  int paragraphDepth_ = -1;  // depth of the body paragraph being read
  bool joinNext_ = false;    // the last paragraph's mark was moved or deleted
  int skipDepth_ = -1;       // depth of a nested element whose content is not read
  bool inText_ = false;
  int paragraphs_ = 0;
  QString text_;
};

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
             "the DOCX document %1 is too large: its text part unpacks to more "
             "than %2 MB")
      .arg(name)
      .arg(limits.maxXmlBytes / (1024 * 1024));
}

}  // namespace

QString docx_body_text(const QByteArray& documentXml, const DocxLimits& limits) {
  if (static_cast<std::uint64_t>(documentXml.size()) > limits.maxXmlBytes)
    throw DocumentError(QStringLiteral("word/document.xml is too large"));
  BodyTextReader reader(QStringLiteral("the DOCX document"), limits.maxDepth);
  reader.addData(documentXml.constData(), documentXml.size());
  return reader.finish();
}

namespace {

// Reads the body text from an opened archive; `name` names the document in messages.
QString readBody(zip_t* archive, const QString& name, const DocxLimits& limits,
                 const ReadControl& control = {}) {
  const zip_int64_t index = zip_name_locate(archive, kDocumentPart, 0);
  if (index < 0)
    throw DocumentError(
        QStringLiteral("%1 is not a DOCX document: it has no %2").arg(name, kDocumentPart));
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) &&
      stat.size > limits.maxXmlBytes)
    throw DocumentError(tooLarge(name, limits));
  std::unique_ptr<zip_file_t, ZipFileCloser> part(zip_fopen_index(archive, index, 0));
  if (!part)
    throw DocumentError(
        QStringLiteral("%1 of %2 cannot be unpacked: %3")
            .arg(kDocumentPart, name, QString::fromLocal8Bit(zip_strerror(archive))));

  BodyTextReader reader(QStringLiteral("the DOCX document %1").arg(name), limits.maxDepth);
  std::vector<char> buffer(1 << 16);
  std::uint64_t total = 0;  // bytes really unpacked, whatever the archive claims
  for (;;) {
    const zip_int64_t got = zip_fread(part.get(), buffer.data(), buffer.size());
    if (got < 0)
      throw DocumentError(
          QStringLiteral("%1 of %2 is damaged: %3")
              .arg(kDocumentPart, name, QString::fromLocal8Bit(zip_file_strerror(part.get()))));
    if (got == 0) break;
    total += static_cast<std::uint64_t>(got);
    if (total > limits.maxXmlBytes) throw DocumentError(tooLarge(name, limits));
    reader.addData(buffer.data(), static_cast<int>(got));
    control.checkStop();
    if (stat.valid & ZIP_STAT_SIZE && stat.size > 0)
      control.report(std::min(1.0, double(total) / double(stat.size)));
  }
  return reader.finish();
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
  return readBody(archive.get(), name, limits, control);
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
  return readBody(archive.get(), name, limits);
}
