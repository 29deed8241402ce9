// Document reading: strict UTF-8 text files, PDF through poppler, DOCX body paragraphs.
#include <zip.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>
#include <cstring>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

#include "documents/DOCXtoText.h"
#include "documents/Hyphenation.h"
#include "documents/Utf8Decoder.h"
#include "documents/get_content.h"

namespace {

#ifdef PARLUNE_FIXTURES_DIR
const QString kFixtures = QStringLiteral(PARLUNE_FIXTURES_DIR "/documents/");
#else
const QString kFixtures =
    QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/../../fixtures/documents/";
#endif

QString wordXml(const QByteArray& body) {
  return QString::fromUtf8(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
      "<w:body>" +
      body + "<w:sectPr/></w:body></w:document>");
}

// Writes a ZIP archive with the given entries (name, data); `store` keeps them uncompressed.
void writeZip(const QString& path, const QList<QPair<QByteArray, QByteArray>>& entries,
              bool store = false) {
  int code = 0;
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  QVERIFY(archive);
  for (const auto& entry : entries) {
    void* copy = std::malloc(static_cast<size_t>(entry.second.size()) + 1);
    std::memcpy(copy, entry.second.constData(), static_cast<size_t>(entry.second.size()));
    zip_source_t* source = zip_source_buffer(archive, copy, entry.second.size(), 1);
    const zip_int64_t index = zip_file_add(archive, entry.first.constData(), source, 0);
    QVERIFY(index >= 0);
    if (store) zip_set_file_compression(archive, index, ZIP_CM_STORE, 0);
  }
  QCOMPARE(zip_close(archive), 0);
}

void writeDocx(const QString& path, const QByteArray& body) {
  writeZip(path,
           {{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", wordXml(body).toUtf8()}});
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// Overwrites a little-endian 32-bit field.
void patch32(QByteArray& bytes, int at, quint32 value) {
  for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<char>((value >> (8 * k)) & 0xFF);
}

}  // namespace

class TestDocuments : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QVERIFY(dir.isValid()); }

  void textFiles_data();
  void textFiles();
  void decoderAgreesWithQt_data();
  void decoderAgreesWithQt();
  void missingFileAndFolder();
  void fakeDocuments_data();
  void fakeDocuments();
  void pdfPagesInOrder();
  void pdfFixtures_data();
  void pdfFixtures();
  void docxFixture();
  void pdfRefused_data();
  void pdfRefused();
  void docxParagraphs_data();
  void docxParagraphs();
  void docxThroughGetContent();
  void docxDamaged_data();
  void docxDamaged();
  void docxSizeLimits();
  void hyphenatedLineEnds_data();
  void hyphenatedLineEnds();

 private:
  QTemporaryDir dir;
};

void TestDocuments::textFiles_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("content");
  QTest::addColumn<QString>("errorStart");  // empty: success

  QTest::newRow("plain") << "a.txt" << QByteArray("Hello\nworld\n") << "Hello\nworld\n"
                         << "";
  QTest::newRow("utf8") << "b.txt" << QByteArray("caf\xc3\xa9 \xf0\x9f\x98\x80")
                        << QString::fromUtf8("caf\xc3\xa9 \xf0\x9f\x98\x80") << "";
  QTest::newRow("bom dropped") << "c.txt" << QByteArray("\xef\xbb\xbfHi") << "Hi"
                               << "";
  QTest::newRow("bom inside kept")
      << "d.txt" << QByteArray("a\xef\xbb\xbf") << QString::fromUtf8("a\xef\xbb\xbf") << "";
  QTest::newRow("crlf and lone cr")
      << "e.txt" << QByteArray("one\r\ntwo\rthree\r\n\r\n") << "one\ntwo\nthree\n\n"
      << "";
  QTest::newRow("upper-case suffix") << "f.TXT" << QByteArray("x") << "x"
                                     << "";
  QTest::newRow("empty") << "g.txt" << QByteArray() << ""
                         << "";
  QTest::newRow("nul bytes") << "h.txt" << QByteArray("a\0b", 3) << ""
                             << "Error: this looks like a binary file, not text";
  QTest::newRow("utf-16 le") << "h1.txt" << QByteArray("\xff\xfeH\0i\0", 6) << ""
                             << "UnicodeDecodeError: the file is UTF-16 (it starts with a UTF-16 "
                                "byte-order mark); save it as UTF-8";
  QTest::newRow("utf-16 be") << "h2.txt" << QByteArray("\xfe\xff\0H\0i", 6) << ""
                             << "UnicodeDecodeError: the file is UTF-16 (it starts with a UTF-16 "
                                "byte-order mark); save it as UTF-8";
  QTest::newRow("latin-1 byte")
      << "i.txt" << QByteArray("Caf\xe9 au lait") << ""
      << "UnicodeDecodeError: the text is not valid UTF-8: byte 0xe9 at offset 3";
  QTest::newRow("offset counts the bom")
      << "j.txt" << QByteArray("\xef\xbb\xbfok\xff") << ""
      << "UnicodeDecodeError: the text is not valid UTF-8: byte 0xff at offset 5";
  QTest::newRow("overlong") << "k.txt" << QByteArray("\xc0\x80") << ""
                            << "UnicodeDecodeError: ";
  QTest::newRow("overlong 3 bytes") << "l.txt" << QByteArray("\xe0\x80\xaf") << ""
                                    << "UnicodeDecodeError: ";
  QTest::newRow("surrogate") << "m.txt" << QByteArray("\xed\xa0\x80") << ""
                             << "UnicodeDecodeError: ";
  QTest::newRow("above U+10FFFF") << "n.txt" << QByteArray("\xf4\x90\x80\x80") << ""
                                  << "UnicodeDecodeError: ";
  QTest::newRow("cut short") << "o.txt" << QByteArray("ab\xe2\x82") << ""
                             << "UnicodeDecodeError: ";
  QTest::newRow("stray continuation") << "p.txt" << QByteArray("\x80") << ""
                                      << "UnicodeDecodeError: ";
  QTest::newRow("other suffix") << "q.rtf" << QByteArray("\xff\xfe") << ""
                                << "";
  QTest::newRow("no suffix") << "README" << QByteArray("\xff") << ""
                             << "";
  QTest::newRow("name is only .txt") << ".txt" << QByteArray("\xff") << ""
                                     << "";
  QTest::newRow("name ends in dot") << "r.txt." << QByteArray("\xff") << ""
                                    << "";
}

void TestDocuments::textFiles() {
  QFETCH(QString, name);
  QFETCH(QByteArray, bytes);
  QFETCH(QString, content);
  QFETCH(QString, errorStart);
  const QString path = dir.filePath(name);
  writeBytes(path, bytes);
  const DocumentContent result = get_content(path);
  QCOMPARE(result.content, content);
  if (errorStart.isEmpty())
    QCOMPARE(result.error, QString());
  else
    QVERIFY2(result.error.startsWith(errorStart), qPrintable(result.error));
}

// The strict validator accepts exactly what Qt decodes without replacement characters.
void TestDocuments::decoderAgreesWithQt_data() {
  QTest::addColumn<QByteArray>("bytes");
  const char* samples[] = {"\xc2\x80",
                           "\xdf\xbf",
                           "\xe0\xa0\x80",
                           "\xef\xbf\xbf",
                           "\xed\x9f\xbf",
                           "\xee\x80\x80",
                           "\xf0\x90\x80\x80",
                           "\xf4\x8f\xbf\xbf",
                           "\xc1\xbf",
                           "\xe0\x9f\xbf",
                           "\xed\xbf\xbf",
                           "\xf0\x8f\xbf\xbf",
                           "\xf4\x90\x80\x80",
                           "\xf5\x80\x80\x80",
                           "\xf8\x88\x80\x80\x80",
                           "\xe2\x28\xa1",
                           "\xc3",
                           "\xf0\x90\x80",
                           "\xef\xbf\xbd"};
  for (const char* sample : samples)
    QTest::newRow(QByteArray(sample).toHex().constData()) << QByteArray(sample);
}

void TestDocuments::decoderAgreesWithQt() {
  QFETCH(QByteArray, bytes);
  const bool roundTrips = QString::fromUtf8(bytes).toUtf8() == bytes;
  Utf8Error error;
  QCOMPARE(validateUtf8(bytes.constData(), static_cast<size_t>(bytes.size()), &error), roundTrips);
  QString text;
  QCOMPARE(decodeUtf8Strict(bytes, text, error), roundTrips);
  QCOMPARE(text.isEmpty(), !roundTrips);
}

void TestDocuments::missingFileAndFolder() {
  for (const QString& name : {QStringLiteral("missing.txt"), QStringLiteral("missing.pdf"),
                              QStringLiteral("missing.docx")}) {
    const DocumentContent result = get_content(dir.filePath(name));
    QVERIFY2(result.error.startsWith("Error: ") && result.error.contains("does not exist"),
             qPrintable(result.error));
    QCOMPARE(result.content, QString());
  }
  QVERIFY(QDir(dir.path()).mkdir("folder.txt"));
  const DocumentContent folder = get_content(dir.filePath("folder.txt"));
  QVERIFY2(folder.error.startsWith("Error: ") && folder.error.contains("folder"),
           qPrintable(folder.error));
#ifndef Q_OS_WIN
  // A named pipe is never opened (opening it would wait for a writer for ever).
  for (const QString& name : documentExtensions()) {
    const QString fifo = dir.filePath("pipe" + name);
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const DocumentContent result = get_content(fifo);
    QCOMPARE(result.error, "Error: \"" + fifo +
                               "\" is a named pipe (FIFO), not a regular file; only regular "
                               "files are read");
    QCOMPARE(result.content, QString());
  }
#endif
}

void TestDocuments::fakeDocuments_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("bytes");
  QTest::newRow("text as pdf") << "fake.pdf" << QByteArray("just some text\n");
  QTest::newRow("empty pdf") << "empty.pdf" << QByteArray();
  QTest::newRow("truncated pdf") << "cut.pdf" << readBytes(kFixtures + "two_pages.pdf").left(40);
  QTest::newRow("text as docx") << "fake.docx" << QByteArray("just some text\n");
  QTest::newRow("empty docx") << "empty.docx" << QByteArray();
  QTest::newRow("pdf as docx") << "pdf.docx" << readBytes(kFixtures + "two_pages.pdf");
}

void TestDocuments::fakeDocuments() {
  QFETCH(QString, name);
  QFETCH(QByteArray, bytes);
  writeBytes(dir.filePath(name), bytes);
  const DocumentContent result = get_content(dir.filePath(name));
  QVERIFY2(result.error.startsWith("Error: "), qPrintable(result.error));
  QCOMPARE(result.content, QString());
}

// Pages in order on lines of their own, no form feeds, the "fi" ligature written as letters.
void TestDocuments::pdfPagesInOrder() {
  const DocumentContent result = get_content(kFixtures + "two_pages.pdf");
  QCOMPARE(result.error, QString());
  QCOMPARE(result.content, QString("Hello PDF world\nSecond line\nPage two file"));
}

// Reading order and what the reader leaves to the file job (hyphens at line ends stay).
void TestDocuments::pdfFixtures_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("content");
  QTest::addColumn<QString>("error");
  QTest::newRow("two columns, left first")
      << "two_columns.pdf"
      << "The left column starts here\nand goes on with its text\nto the end of it.\n\n"
         "The right column comes next\nwith a second text\nthat ends here."
      << "";
  QTest::newRow("hyphens kept") << "hyphenated.pdf"
                                << "The infor-\nmation is well-\nknown to the students."
                                << "";
  QTest::newRow("no text layer")
      << "no_text.pdf"
      << ""
      << "Error: the PDF has no text layer: scanned pages need OCR first";
}

void TestDocuments::pdfFixtures() {
  QFETCH(QString, name);
  QFETCH(QString, content);
  QFETCH(QString, error);
  const DocumentContent result = get_content(kFixtures + name);
  QCOMPARE(result.error, error);
  QCOMPARE(result.content, content);
}

// A DOCX document made as an office suite makes them: a content control, a tracked move, a
// table cell and a header.
void TestDocuments::docxFixture() {
  const DocumentContent result = get_content(kFixtures + "table_sdt_move.docx");
  QCOMPARE(result.error, QString());
  QCOMPARE(result.content, QString("Contents\nThe cat slept.\nA dog ran.\nIt sat."));
}

void TestDocuments::pdfRefused_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("reason");
  QTest::newRow("copying forbidden") << "no_copy.pdf"
                                     << "does not permit copying";
  QTest::newRow("user password") << "password.pdf"
                                 << "password";
}

void TestDocuments::pdfRefused() {
  QFETCH(QString, name);
  QFETCH(QString, reason);
  const DocumentContent result = get_content(kFixtures + name);
  QVERIFY2(result.error.startsWith("Error: ") && result.error.contains(reason),
           qPrintable(result.error));
  QCOMPARE(result.content, QString());
}

void TestDocuments::docxParagraphs_data() {
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<QString>("text");
  QTest::newRow("two paragraphs")
      << QByteArray("<w:p><w:r><w:t>Hello</w:t></w:r></w:p><w:p><w:r><w:t>World</w:t></w:r></w:p>")
      << "Hello\nWorld";
  QTest::newRow("last paragraph empty")
      << QByteArray("<w:p><w:r><w:t>First</w:t></w:r></w:p><w:p/>") << "First\n";
  QTest::newRow("runs, tabs and breaks")
      << QByteArray(
             "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr>"
             "<w:r><w:t>a</w:t><w:tab/><w:t xml:space=\"preserve\">b </w:t></w:r>"
             "<w:r><w:br/><w:t>c</w:t><w:cr/><w:t>d</w:t></w:r></w:p>")
      << "a\tb \nc\nd";
  QTest::newRow("table cells in document order, one line per paragraph")
      << QByteArray(
             "<w:p><w:r><w:t>A</w:t></w:r></w:p><w:tbl><w:tblPr/><w:tr><w:tc><w:tcPr/><w:p><w:r>"
             "<w:t>cell 1</w:t></w:r></w:p><w:p><w:r><w:t>more</w:t></w:r></w:p></w:tc><w:tc>"
             "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>nested</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
             "<w:p/></w:tc></w:tr></w:tbl><w:p><w:r><w:t>B</w:t></w:r></w:p>")
      << "A\ncell 1\nmore\nnested\n\nB";
  QTest::newRow("content controls of the body and of a paragraph")
      << QByteArray(
             "<w:sdt><w:sdtPr><w:alias w:val=\"Title\"/><w:placeholder><w:docPart "
             "w:val=\"x\"/></w:placeholder></w:sdtPr><w:sdtContent><w:p><w:r><w:t>Contents"
             "</w:t></w:r></w:p><w:tbl><w:tr><w:sdt><w:sdtContent><w:tc><w:p><w:r><w:t>in cell"
             "</w:t></w:r></w:p></w:tc></w:sdtContent></w:sdt></w:tr></w:tbl></w:sdtContent>"
             "</w:sdt><w:p><w:sdt><w:sdtContent><w:r><w:t>Name</w:t></w:r></w:sdtContent></w:sdt>"
             "<w:r><w:t>: value</w:t></w:r></w:p>")
      << "Contents\nin cell\nName: value";
  QTest::newRow("moved text read once")
      << QByteArray(
             "<w:p><w:r><w:t xml:space=\"preserve\">Keep </w:t></w:r><w:moveFrom w:id=\"1\">"
             "<w:r><w:t>moved</w:t></w:r></w:moveFrom></w:p><w:p><w:moveTo w:id=\"2\"><w:r>"
             "<w:t>moved</w:t></w:r></w:moveTo><w:r><w:t xml:space=\"preserve\"> here</w:t>"
             "</w:r></w:p>")
      << "Keep \nmoved here";
  QTest::newRow("paragraph mark moved or deleted: runs on")
      << QByteArray(
             "<w:p><w:pPr><w:rPr><w:moveFrom w:id=\"3\"/></w:rPr></w:pPr><w:moveFrom><w:r><w:t>"
             "gone</w:t></w:r></w:moveFrom></w:p><w:p><w:pPr><w:rPr><w:del w:id=\"4\"/>"
             "</w:rPr></w:pPr><w:r><w:t xml:space=\"preserve\">one </w:t></w:r></w:p><w:p><w:r>"
             "<w:t>line</w:t></w:r></w:p>")
      << "one line";
  QTest::newRow("hyperlinks and insertions read, deletions not")
      << QByteArray(
             "<w:p><w:hyperlink><w:r><w:t>link</w:t></w:r></w:hyperlink><w:ins><w:r><w:t>+"
             "</w:t></w:r></w:ins><w:del><w:r><w:delText>gone</w:delText></w:r></w:del></w:p>")
      << "link+";
  QTest::newRow("text box skipped")
      << QByteArray(
             "<w:p><w:r><w:t>out</w:t><w:pict><w:txbxContent><w:p><w:r><w:t>in</w:t></w:r>"
             "</w:p></w:txbxContent></w:pict></w:r><w:r><w:t>side</w:t></w:r></w:p>")
      << "outside";
  QTest::newRow("entities and other namespaces")
      << QByteArray(
             "<w:p><w:r><w:t>a &amp; b &#233;</w:t><x:t xmlns:x=\"urn:x\">no</x:t></w:r></w:p>")
      << QString::fromUtf8("a & b \xc3\xa9");
  QTest::newRow("no paragraphs") << QByteArray() << "";
}

void TestDocuments::docxParagraphs() {
  QFETCH(QByteArray, body);
  QFETCH(QString, text);
  const QString path = dir.filePath(
      QString("p%1.docx").arg(QTest::currentDataTag() ? qHash(QTest::currentDataTag()) : 0));
  writeDocx(path, body);
  QCOMPARE(convert_docx_to_txt(path), text);
  QCOMPARE(docx_body_text(wordXml(body).toUtf8()), text);
}

void TestDocuments::docxThroughGetContent() {
  const QString path = dir.filePath("upper.DOCX");
  writeDocx(path, "<w:p><w:r><w:t>Upper</w:t></w:r></w:p>");
  const DocumentContent result = get_content(path);
  QCOMPARE(result.error, QString());
  QCOMPARE(result.content, QString("Upper"));
}

void TestDocuments::docxDamaged_data() {
  QTest::addColumn<QByteArray>("documentXml");  // empty: no word/document.xml at all
  QTest::addColumn<QString>("reason");
  QTest::newRow("no document part") << QByteArray() << "has no word/document.xml";
  QTest::newRow("broken xml") << wordXml("<w:p><w:r>").toUtf8() << "XML error";
  QTest::newRow("cut short") << wordXml("<w:p/>").toUtf8().left(120) << "unexpected end";
  QTest::newRow("wrong root") << QByteArray("<html><body/></html>") << "root element";
  QTest::newRow("doctype") << QByteArray("<!DOCTYPE d [<!ENTITY a \"aaaa\">]><d>&a;</d>")
                           << "document type declaration";
  QTest::newRow("deep nesting") << wordXml("<w:p>" + QByteArray("<w:r>").repeated(100000)).toUtf8()
                                << "nested more than 256 deep";
}

void TestDocuments::docxDamaged() {
  QFETCH(QByteArray, documentXml);
  QFETCH(QString, reason);
  const QString path = dir.filePath("damaged.docx");
  if (documentXml.isEmpty())
    writeZip(path, {{"word/other.xml", "<x/>"}});
  else
    writeZip(path, {{"word/document.xml", documentXml}});
  const DocumentContent result = get_content(path);
  QVERIFY2(result.error.startsWith("Error: ") && result.error.contains(reason),
           qPrintable(result.error));
  QCOMPARE(result.content, QString());
}

// A part that unpacks to more than the limit is refused, whether its size is declared
// honestly or hidden by a forged header.
void TestDocuments::docxSizeLimits() {
  const QByteArray big =
      wordXml("<w:p><w:r><w:t>" + QByteArray(3 << 20, 'a') + "</w:t></w:r></w:p>").toUtf8();
  const QString path = dir.filePath("big.docx");
  writeZip(path, {{"word/document.xml", big}});
  DocxLimits limits;
  limits.maxXmlBytes = 1 << 20;
  QVERIFY_EXCEPTION_THROWN(convert_docx_to_txt(path, limits), std::exception);
  QCOMPARE(convert_docx_to_txt(path).size(), 3 << 20);

  // Forge the declared uncompressed size (local header at 22, central directory at +24).
  QByteArray bytes = readBytes(path);
  patch32(bytes, 22, 100);
  const int central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
  QVERIFY(central > 0);
  patch32(bytes, central + 24, 100);
  try {
    convert_docx_data_to_txt(bytes, limits);
    QFAIL("a forged part was read");
  } catch (const std::exception& e) {
    QVERIFY2(QString(e.what()).contains("too large") || QString(e.what()).contains("damaged"),
             e.what());
  }

  // A declared size above the default limit is refused before anything is unpacked.
  patch32(bytes, central + 24, 0xF0000000u);
  writeBytes(path, bytes);
  const DocumentContent result = get_content(path);
  QVERIFY2(result.error.contains("too large"), qPrintable(result.error));
}

void TestDocuments::hyphenatedLineEnds_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("joined");
  QTest::newRow("known word joined") << "the manip-\nulation of data"
                                     << "the manipulation\nof data";
  QTest::newRow("compound keeps its hyphen") << "a well-\nknown fact"
                                             << "a well-known\nfact";
  QTest::newRow("both known: hyphen kept") << "an e-\nmail here"
                                           << "an e-mail\nhere";
  QTest::newRow("neither known: hyphen kept") << "zorb-\nquux x"
                                              << "zorb-quux\nx";
  QTest::newRow("case ignored") << "MANIP-\nULATION."
                                << "MANIPULATION\n.";
  QTest::newRow("rest of the word alone on its line") << "manip-\nulation\nnext"
                                                      << "manipulation\nnext";
  QTest::newRow("blanks after the hyphen") << "manip-  \nulation"
                                           << "manipulation";
  QTest::newRow("soft hyphen always joined")
      << QString::fromUtf8("zorb\xc2\xad\nquux") << "zorbquux";
  QTest::newRow("not a word end") << "- item\n-\nmanip- \n 2-\n3"
                                  << "- item\n-\nmanip- \n 2-\n3";
  QTest::newRow("next line starts otherwise") << "manip-\n ulation"
                                              << "manip-\n ulation";
}

void TestDocuments::hyphenatedLineEnds() {
  QFETCH(QString, text);
  QFETCH(QString, joined);
  const QStringList known = {"manipulation", "e-mail", "email", "well", "known"};
  QCOMPARE(joinHyphenatedWords(
               text, [&](const QString& w) { return known.contains(w, Qt::CaseInsensitive); }),
           joined);
}

QTEST_GUILESS_MAIN(TestDocuments)
#include "test_documents.moc"
