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
// Fixture documents come from the build-defined folder when there is one; otherwise they are found
// relative to this source file.
const QString kFixtures = QStringLiteral(PARLUNE_FIXTURES_DIR "/documents/");
#else
const QString kFixtures =
    QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/../../fixtures/documents/";
#endif

// Wraps a body fragment in a complete WordprocessingML document, ending the body with an empty
// w:sectPr as the last child.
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
  // ZIP_TRUNCATE empties an existing file of the same name, so tests can reuse one path.
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  // QVERIFY in a void helper only returns from the helper; the calling test goes on unless it
  // checks for the failure.
  QVERIFY(archive);
  for (const auto& entry : entries) {
    // One extra byte is allocated so even an empty entry hands libzip a real block.
    void* copy = std::malloc(static_cast<size_t>(entry.second.size()) + 1);
    std::memcpy(copy, entry.second.constData(), static_cast<size_t>(entry.second.size()));
    // The final 1 lets libzip free the malloc'd copy once the source is done with it; no free
    // follows here.
    zip_source_t* source = zip_source_buffer(archive, copy, entry.second.size(), 1);
    const zip_int64_t index = zip_file_add(archive, entry.first.constData(), source, 0);
    QVERIFY(index >= 0);
    if (store) zip_set_file_compression(archive, index, ZIP_CM_STORE, 0);
  }
  // The archive is only written to disk by zip_close, which returns 0 on success.
  QCOMPARE(zip_close(archive), 0);
}

void writeDocx(const QString& path, const QByteArray& body) {
  // A DOCX here is just a content-types entry and word/document.xml; no relationships part is
  // written.
  writeZip(path,
           {{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", wordXml(body).toUtf8()}});
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  // A short write fails the test instead of leaving a cut file for get_content to read.
  QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readBytes(const QString& path) {
  QFile file(path);
  // A missing fixture gives empty bytes rather than an error, so it shows up as a failing
  // comparison.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// Overwrites a little-endian 32-bit field.
void patch32(QByteArray& bytes, int at, quint32 value) {
  // Byte k takes bits 8k to 8k+7, so 100 becomes the bytes 0x64, 0, 0, 0.
  for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<char>((value >> (8 * k)) & 0xFF);
}

}  // namespace

class TestDocuments : public QObject {
  Q_OBJECT
 private slots:
  // Every test writes its files into this one temporary folder, so it must exist before any test
  // runs.
  void initTestCase() { QVERIFY(dir.isValid()); }

  void textFiles_data();
  void textFiles();
  void decoderAgreesWithQt_data();
  void decoderAgreesWithQt();
  void legacyEncodings_data();
  void legacyEncodings();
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
  void docxNotes_data();
  void docxNotes();
  void docxDamaged_data();
  void docxDamaged();
  void docxSizeLimits();
  void hyphenatedLineEnds_data();
  void hyphenatedLineEnds();

 private:
  // Shared by all tests and removed only when the object is destroyed; rows that reuse a file name
  // overwrite the earlier file.
  QTemporaryDir dir;
};

void TestDocuments::textFiles_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("content");
  // A non-empty errorStart only needs to be a prefix of the error, so the details after it may
  // vary.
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
  // A UTF-16 byte-order mark switches decoding to UTF-16, and the CRLF inside is still turned into
  // "\n".
  QTest::newRow("utf-16 le") << "h1.txt" << QByteArray("\xff\xfeH\0i\0\r\0\n\0", 10) << "Hi\n"
                             << "";
  // The big-endian surrogate pair must become one character outside the BMP, not two.
  QTest::newRow("utf-16 be, a pair of surrogates")
      << "h2.txt" << QByteArray("\xfe\xff\0H\xd8\x3d\xde\x00", 8)
      << QString::fromUtf8("H\xf0\x9f\x98\x80") << "";
  QTest::newRow("utf-16 odd length") << "h3.txt" << QByteArray("\xff\xfeH\0i", 5) << ""
                                     << "UnicodeDecodeError: the file starts with a UTF-16 "
                                        "byte-order mark but has an odd number of bytes";
  // The reported offset counts bytes from the start of the file, byte-order mark included: the
  // surrogate begins at byte 2.
  QTest::newRow("utf-16 lone surrogate")
      << "h4.txt" << QByteArray("\xff\xfe\x3d\xd8H\0", 6) << ""
      << "UnicodeDecodeError: the UTF-16 text has an unpaired surrogate 0xd83d at offset 2";
  // Without any NUL byte, a high share of control characters alone is enough to refuse the file.
  QTest::newRow("binary without nul bytes")
      << "h5.txt" << QByteArray("\x7f" "ELF\x02\x01\x01\x03\x3e\x01\x40\x38\x0d\x0c\xe9\x8b")
      << "" << "Error: this looks like a binary file, not text (it is full of control characters)";
  // An invalid UTF-8 byte without a UTF-8 mark does not fail; the text is read in a legacy 8-bit
  // encoding instead.
  QTest::newRow("latin-1 byte read") << "i.txt" << QByteArray("Caf\xe9 au lait") << "Caf\u00e9 au lait"
                                     << "";
  // A UTF-8 byte-order mark is believed: what follows must be UTF-8.
  QTest::newRow("offset counts the bom")
      << "j.txt" << QByteArray("\xef\xbb\xbfok\xff") << ""
      << "UnicodeDecodeError: the text is not valid UTF-8: byte 0xff at offset 5";
  // Prefixing the mark forces strict UTF-8 for each of the following rows, so each malformed
  // sequence must fail rather than fall back to a legacy encoding.
  const QByteArray mark("\xef\xbb\xbf");
  QTest::newRow("overlong") << "k.txt" << mark + "\xc0\x80" << ""
                            << "UnicodeDecodeError: ";
  QTest::newRow("overlong 3 bytes") << "l.txt" << mark + "\xe0\x80\xaf" << ""
                                    << "UnicodeDecodeError: ";
  QTest::newRow("surrogate") << "m.txt" << mark + "\xed\xa0\x80" << ""
                             << "UnicodeDecodeError: ";
  QTest::newRow("above U+10FFFF") << "n.txt" << mark + "\xf4\x90\x80\x80" << ""
                                  << "UnicodeDecodeError: ";
  QTest::newRow("cut short") << "o.txt" << mark + "ab\xe2\x82" << ""
                             << "UnicodeDecodeError: ";
  QTest::newRow("stray continuation") << "p.txt" << mark + "\x80" << ""
                                      << "UnicodeDecodeError: ";
  // Files not named as .txt text files are not read as text: their content and error both stay
  // empty, even for bytes that would be invalid text.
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
  // Content is compared in every row, so a failing row must also leave the content empty.
  QCOMPARE(result.content, content);
  if (errorStart.isEmpty())
    QCOMPARE(result.error, QString());
  else
    QVERIFY2(result.error.startsWith(errorStart), qPrintable(result.error));
}

// The strict validator accepts exactly what Qt decodes without replacement characters.
void TestDocuments::legacyEncodings_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("encoding");
  // "!" means get_content with the encoding "utf-8" must fail and return no content.
  QTest::addColumn<QString>("strict");  // the content with the encoding "utf-8"; "!": an error
  // The 0x96 byte is an en dash in Windows-1252 but a control code in ISO-8859-1, so this row must
  // be named Windows-1252; the Spanish row has no such byte and is named ISO-8859-1.
  QTest::newRow("German, Windows-1252")
      << QByteArray("Der B\xe4r \xfc" "ber die Stra\xdf" "e l\xe4uft schnell \x96 gr\xfc\xdf" "e.\r\n")
      << QString::fromUtf8("Der B\xc3\xa4r \xc3\xbc" "ber die Stra\xc3\x9f" "e l\xc3\xa4uft schnell "
                           "\xe2\x80\x93 gr\xc3\xbc\xc3\x9f" "e.\n")
      << "Windows-1252" << "!";
  QTest::newRow("Russian, Windows-1251")
      << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2, \xec\xe8\xf0! \xdd\xf2\xee \xf2\xe5\xea\xf1\xf2 "
                    "\xed\xe0 \xf0\xf3\xf1\xf1\xea\xee\xec \xff\xe7\xfb\xea\xe5.\n")
      << QString::fromUtf8("\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82, \xd0\xbc\xd0\xb8\xd1\x80! "
                           "\xd0\xad\xd1\x82\xd0\xbe \xd1\x82\xd0\xb5\xd0\xba\xd1\x81\xd1\x82 "
                           "\xd0\xbd\xd0\xb0 \xd1\x80\xd1\x83\xd1\x81\xd1\x81\xd0\xba\xd0\xbe\xd0\xbc "
                           "\xd1\x8f\xd0\xb7\xd1\x8b\xd0\xba\xd0\xb5.\n")
      << "Windows-1251" << "!";
  QTest::newRow("Spanish, Latin-1") << QByteArray("El ni\xf1o est\xe1 en la p\xe1gina.\n")
                                    << QString::fromUtf8("El ni\xc3\xb1o est\xc3\xa1 en la "
                                                         "p\xc3\xa1gina.\n")
                                    << "ISO-8859-1" << "!";
  // Text that is already UTF-8 gets an empty encoding name.
  QTest::newRow("UTF-8 names no encoding")
      << QByteArray("El ni\xc3\xb1o.") << QString::fromUtf8("El ni\xc3\xb1o.") << ""
      << QString::fromUtf8("El ni\xc3\xb1o.");
  // By default the leading mark is dropped, but an explicit "utf-8" request keeps it as the
  // character U+FEFF.
  QTest::newRow("UTF-8 mark: dropped, kept by strict UTF-8")
      << QByteArray("\xef\xbb\xbfHi") << "Hi"
      << "" << QString(QChar(0xFEFF)) + "Hi";
  // Only the first mark counts as a byte-order mark; the second one stays in the text as a
  // character.
  QTest::newRow("two UTF-8 marks: the second is a character")
      << QByteArray("\xef\xbb\xbf\xef\xbb\xbfHi") << QString(QChar(0xFEFF)) + "Hi" << ""
      << QString(2, QChar(0xFEFF)) + "Hi";
  // UTF-16 also reports no encoding name, and a strict UTF-8 read refuses it.
  QTest::newRow("UTF-16 names none either") << QByteArray("\xff\xfe\xf1\0", 4)
                                            << QString::fromUtf8("\xc3\xb1") << "" << "!";
}

// Legacy 8-bit text is read in the encoding it resembles, and that encoding is named; with
// the encoding "utf-8" asked for, only UTF-8 is read.
void TestDocuments::legacyEncodings() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, text);
  QFETCH(QString, encoding);
  QFETCH(QString, strict);
  const QString path = dir.filePath("legacy.txt");
  writeBytes(path, bytes);
  const DocumentContent result = get_content(path);
  QCOMPARE(result.error, QString());
  QCOMPARE(result.content, text);
  QCOMPARE(result.encoding, encoding);
  // Asking for "utf-8" turns off the legacy fallback: non-UTF-8 bytes become an error, not guessed
  // text.
  const DocumentContent strictResult = get_content(path, "utf-8");
  QCOMPARE(strictResult.content, strict == "!" ? QString() : strict);
  QCOMPARE(strictResult.error.isEmpty(), strict != "!");
}

void TestDocuments::decoderAgreesWithQt_data() {
  QTest::addColumn<QByteArray>("bytes");
  // Each sample's expected verdict is not written here; decoderAgreesWithQt derives it from Qt's
  // own decoder.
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
  // Qt replaces what it cannot decode, so decoding and re-encoding gives back the same bytes
  // exactly when the sample is valid.
  const bool roundTrips = QString::fromUtf8(bytes).toUtf8() == bytes;
  Utf8Error error;
  QCOMPARE(validateUtf8(bytes.constData(), static_cast<size_t>(bytes.size()), &error), roundTrips);
  QString text;
  // Both validators must match Qt's verdict, and a failed strict decode must leave the output text
  // empty.
  QCOMPARE(decodeUtf8Strict(bytes, text, error), roundTrips);
  QCOMPARE(text.isEmpty(), !roundTrips);
}

void TestDocuments::missingFileAndFolder() {
  // The message must say the file is missing whatever reader its suffix selects.
  for (const QString& name : {QStringLiteral("missing.txt"), QStringLiteral("missing.pdf"),
                              QStringLiteral("missing.docx")}) {
    const DocumentContent result = get_content(dir.filePath(name));
    QVERIFY2(result.error.startsWith("Error: ") && result.error.contains("does not exist"),
             qPrintable(result.error));
    QCOMPARE(result.content, QString());
  }
  // A folder whose name ends in .txt must be refused as a folder, not opened as a text file.
  QVERIFY(QDir(dir.path()).mkdir("folder.txt"));
  const DocumentContent folder = get_content(dir.filePath("folder.txt"));
  QVERIFY2(folder.error.startsWith("Error: ") && folder.error.contains("folder"),
           qPrintable(folder.error));
#ifndef Q_OS_WIN
  // A named pipe is never opened (opening it would wait for a writer for ever).
  for (const QString& name : documentExtensions()) {
    // One pipe per document suffix, so each reader meets the pipe check before it opens anything.
    const QString fifo = dir.filePath("pipe" + name);
    // The 0600 mode lets only the owner use the pipe; nothing ever writes to it.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const DocumentContent result = get_content(fifo);
    QCOMPARE(result.error, "Error: \"" + fifo +
                               "\" is a named pipe (FIFO), not a regular file; only regular "
                               "files are read");
    QCOMPARE(result.content, QString());
  }
#endif
}

// Every row has the name of a document type but bytes that are not such a document, and each must
// give an error with no content.
void TestDocuments::fakeDocuments_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("bytes");
  QTest::newRow("text as pdf") << "fake.pdf" << QByteArray("just some text\n");
  QTest::newRow("empty pdf") << "empty.pdf" << QByteArray();
  // The first 40 bytes of a real PDF: the start looks right but the file breaks off.
  QTest::newRow("truncated pdf") << "cut.pdf" << readBytes(kFixtures + "two_pages.pdf").left(40);
  QTest::newRow("text as docx") << "fake.docx" << QByteArray("just some text\n");
  QTest::newRow("empty docx") << "empty.docx" << QByteArray();
  // Real PDF bytes under a .docx name must still fail, so the DOCX reader does not accept them.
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
  // The test expects the two pages joined by a single newline, not a form feed.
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
  // Line-end hyphens are left in place here; joining them is joinHyphenatedWords' task, tested at
  // the end of this file.
  QTest::newRow("hyphens kept") << "hyphenated.pdf"
                                << "The infor-\nmation is well-\nknown to the students."
                                << "";
  QTest::newRow("gaps on the page are blanks")
      << "gaps.pdf"
      << "dpkg (1) dpkg suite dpkg (1)\n1 Informations true Aktiviert\nLe code est facile ici"
      << "";
  QTest::newRow("rotated pages read as upright ones")
      << "rotated.pdf"
      << "Hello PDF world\nSecond line\nPage two file"
      << "";
  // Page 2: the code line is set over the right column's fourth line; what lies beyond the
  // right column's start goes with that line.
  const QString left =
      "Left one starts the text of the column\nleft two goes on with the text of the column\n"
      "left three goes on as well with it\n%1\nleft five goes on with the column text\n"
      "left six ends the text of it.\n\nRight one comes next with its own text\n"
      "right two goes on with the second text\nright three goes on as well with it\n%2\n"
      "right five goes on with the column text\nright six ends the second text.";
  // Both pages fill the same template and differ only in their fourth lines, joined by one
  // newline; on the second page "+ zeta" is expected inside the right column's fourth line.
  QTest::newRow("lines into and across the gutter stay in their column")
      << "gutter.pdf"
      << left.arg("x = alpha + beta + gamma + delta + epsilo",
                  "right four is here with more of it") +
             "\n" +
             left.arg("x = alpha + beta + gamma + delta + epsilon",
                      "right + zeta four is here with more of it")
      << "";
  // Text whose characters are all unmapped or private-use codes is refused just like a page
  // without any text.
  QTest::newRow("text of private-use codes")
      << "unmapped.pdf"
      << ""
      << "Error: the PDF has no readable text layer: its fonts do not say which letters they "
         "show (100% of its characters are unmapped or private-use codes), so, like scanned "
         "pages, it needs OCR first";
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
  // The expected text comes from three paragraphs and a table cell; the header's own text does not
  // appear in it.
  const DocumentContent result = get_content(kFixtures + "table_sdt_move.docx");
  QCOMPARE(result.error, QString());
  QCOMPARE(result.content, QString("Contents\nThe cat slept.\nA dog ran.\nIt sat."));
}

// Only a substring of the error is checked, so the message may be worded more fully.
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
  // Paragraphs are joined by "\n", so an empty last paragraph leaves a trailing newline.
  QTest::newRow("last paragraph empty")
      << QByteArray("<w:p><w:r><w:t>First</w:t></w:r></w:p><w:p/>") << "First\n";
  // w:tab becomes a tab and w:br and w:cr become line breaks; the tab stops in w:pPr add nothing,
  // and xml:space="preserve" keeps the blank after "b".
  QTest::newRow("runs, tabs and breaks")
      << QByteArray(
             "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr>"
             "<w:r><w:t>a</w:t><w:tab/><w:t xml:space=\"preserve\">b </w:t></w:r>"
             "<w:r><w:br/><w:t>c</w:t><w:cr/><w:t>d</w:t></w:r></w:p>")
      << "a\tb \nc\nd";
  // The empty paragraph after the nested table gives the empty line between "nested" and "B".
  QTest::newRow("table cells in document order, one line per paragraph")
      << QByteArray(
             "<w:p><w:r><w:t>A</w:t></w:r></w:p><w:tbl><w:tblPr/><w:tr><w:tc><w:tcPr/><w:p><w:r>"
             "<w:t>cell 1</w:t></w:r></w:p><w:p><w:r><w:t>more</w:t></w:r></w:p></w:tc><w:tc>"
             "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>nested</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
             "<w:p/></w:tc></w:tr></w:tbl><w:p><w:r><w:t>B</w:t></w:r></w:p>")
      << "A\ncell 1\nmore\nnested\n\nB";
  // Content controls are read through their w:sdtContent, both around body blocks and around runs;
  // the alias and placeholder in w:sdtPr add no text.
  QTest::newRow("content controls of the body and of a paragraph")
      << QByteArray(
             "<w:sdt><w:sdtPr><w:alias w:val=\"Title\"/><w:placeholder><w:docPart "
             "w:val=\"x\"/></w:placeholder></w:sdtPr><w:sdtContent><w:p><w:r><w:t>Contents"
             "</w:t></w:r></w:p><w:tbl><w:tr><w:sdt><w:sdtContent><w:tc><w:p><w:r><w:t>in cell"
             "</w:t></w:r></w:p></w:tc></w:sdtContent></w:sdt></w:tr></w:tbl></w:sdtContent>"
             "</w:sdt><w:p><w:sdt><w:sdtContent><w:r><w:t>Name</w:t></w:r></w:sdtContent></w:sdt>"
             "<w:r><w:t>: value</w:t></w:r></w:p>")
      << "Contents\nin cell\nName: value";
  // The moveFrom copy is skipped and the moveTo copy is read, so the moved word appears once, at
  // its new place.
  QTest::newRow("moved text read once")
      << QByteArray(
             "<w:p><w:r><w:t xml:space=\"preserve\">Keep </w:t></w:r><w:moveFrom w:id=\"1\">"
             "<w:r><w:t>moved</w:t></w:r></w:moveFrom></w:p><w:p><w:moveTo w:id=\"2\"><w:r>"
             "<w:t>moved</w:t></w:r></w:moveTo><w:r><w:t xml:space=\"preserve\"> here</w:t>"
             "</w:r></w:p>")
      << "Keep \nmoved here";
  // When a paragraph mark is moved or deleted, that paragraph's text runs on into the next one;
  // the first paragraph's only text is moved away, so just "one line" is left.
  QTest::newRow("paragraph mark moved or deleted: runs on")
      << QByteArray(
             "<w:p><w:pPr><w:rPr><w:moveFrom w:id=\"3\"/></w:rPr></w:pPr><w:moveFrom><w:r><w:t>"
             "gone</w:t></w:r></w:moveFrom></w:p><w:p><w:pPr><w:rPr><w:del w:id=\"4\"/>"
             "</w:rPr></w:pPr><w:r><w:t xml:space=\"preserve\">one </w:t></w:r></w:p><w:p><w:r>"
             "<w:t>line</w:t></w:r></w:p>")
      << "one line";
  // Hyperlink and insertion runs are read, while w:delText inside w:del is not.
  QTest::newRow("hyperlinks and insertions read, deletions not")
      << QByteArray(
             "<w:p><w:hyperlink><w:r><w:t>link</w:t></w:r></w:hyperlink><w:ins><w:r><w:t>+"
             "</w:t></w:r></w:ins><w:del><w:r><w:delText>gone</w:delText></w:r></w:del></w:p>")
      << "link+";
  // Paragraphs of a text box come after the paragraph holding them, so "out" and "side" stay
  // joined.
  QTest::newRow("text box after its paragraph")
      << QByteArray(
             "<w:p><w:r><w:t>out</w:t><w:pict><w:txbxContent><w:p><w:r><w:t>in</w:t></w:r>"
             "</w:p><w:p><w:r><w:t>box</w:t></w:r></w:p></w:txbxContent></w:pict></w:r><w:r>"
             "<w:t>side</w:t></w:r></w:p><w:p><w:r><w:t>next</w:t></w:r></w:p>")
      << "outside\nin\nbox\nnext";
  // As Word and LibreOffice write a text box: a drawing, and the same box again for readers
  // that do not know drawings.
  QTest::newRow("text box in alternate content, read once")
      << QByteArray(
             "<w:p><w:r><w:t xml:space=\"preserve\">Before </w:t></w:r><w:r>"
             "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/"
             "markup-compatibility/2006\"><mc:Choice Requires=\"wps\"><w:drawing><wps:wsp "
             "xmlns:wps=\"urn:wps\"><wps:txbx><w:txbxContent><w:p><w:r><w:t>Boxed</w:t></w:r>"
             "<w:r><w:t xml:space=\"preserve\"> text</w:t></w:r></w:p></w:txbxContent></wps:txbx>"
             "</wps:wsp></w:drawing></mc:Choice><mc:Fallback><w:pict><w:txbxContent><w:p><w:r>"
             "<w:t>Boxed text</w:t></w:r></w:p></w:txbxContent></w:pict></mc:Fallback>"
             "</mc:AlternateContent></w:r><w:r><w:t>after.</w:t></w:r></w:p>")
      << "Before after.\nBoxed text";
  // The footnote reference is a run without text, so "Word" and "." join directly.
  QTest::newRow("note references give no text")
      << QByteArray(
             "<w:p><w:r><w:t>Word</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r>"
             "<w:r><w:t>.</w:t></w:r></w:p>")
      << "Word.";
  // Entities are decoded, but a t element of another namespace is ignored even though its local
  // name is t.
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
  // The file reader and the reader of the document XML alone must both give the same text.
  QCOMPARE(convert_docx_to_txt(path), text);
  QCOMPARE(docx_body_text(wordXml(body).toUtf8()), text);
}

// Builds a notes part whose first two entries are a separator and a continuation separator; the
// "cont" text of the latter must never appear in the output.
QByteArray notesXml(const char* kind, const QByteArray& notes) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:" + QByteArray(kind) +
         "s xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
         "<w:" + kind + " w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:" +
         kind + "><w:" + kind + " w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r>"
         "<w:t>cont</w:t></w:r></w:p></w:" + kind + ">" + notes + "</w:" + kind + "s>";
}

QByteArray note(const char* kind, int id, const QByteArray& paragraphs) {
  return "<w:" + QByteArray(kind) + " w:id=\"" + QByteArray::number(id) + "\">" + paragraphs +
         "</w:" + kind + ">";
}

// Each paragraph starts with the note's own reference mark and a blank; the expected lines show
// neither.
QByteArray para(const QByteArray& text) {
  return "<w:p><w:r><w:footnoteRef/></w:r><w:r><w:t xml:space=\"preserve\"> " + text +
         "</w:t></w:r></w:p>";
}

void TestDocuments::docxNotes_data() {
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<QByteArray>("footnotes");  // empty: no footnotes part
  QTest::addColumn<QByteArray>("endnotes");
  QTest::addColumn<QString>("text");
  // Footnote 2 is referred to before footnote 1, and the endnote reference comes between them.
  const QByteArray refs =
      "<w:p><w:r><w:t>One</w:t></w:r><w:r><w:footnoteReference w:id=\"2\"/></w:r><w:r><w:t> two"
      "</w:t></w:r><w:r><w:endnoteReference w:id=\"1\"/></w:r><w:r><w:footnoteReference "
      "w:id=\"1\"/></w:r></w:p><w:p><w:r><w:t>Three.</w:t></w:r></w:p>";
  // Footnote 2 comes first as referred to, its two paragraphs on one line; then footnote 1, then
  // the endnote.
  QTest::newRow("footnotes in the order referred to, then endnotes")
      << refs
      << notesXml("footnote", note("footnote", 1, para("First note")) +
                                  note("footnote", 2, para("Second") + para("paragraph.")))
      << notesXml("endnote", note("endnote", 1, para("An endnote.")))
      << "One two\nThree.\nSecond paragraph.\nFirst note\nAn endnote.";
  // Footnote 5 is referred to and comes first; 4 is not and follows it; 6 has only an empty
  // paragraph and adds no line.
  QTest::newRow("a note not referred to comes last; empty notes give no line")
      << QByteArray("<w:p><w:r><w:t>Body</w:t></w:r><w:r><w:footnoteReference w:id=\"5\"/></w:r></w:p>")
      << notesXml("footnote", note("footnote", 4, para("Loose.")) + note("footnote", 6, "<w:p/>") +
                                  note("footnote", 5, para("Five.")))
      << QByteArray() << "Body\nFive.\nLoose.";
  // A note's table cell, kept runs and text box all end up on its single line, separated by
  // blanks, while the deleted text is dropped.
  QTest::newRow("tables, text boxes and tracked deletions in a note")
      << QByteArray("<w:p><w:r><w:t>Body</w:t></w:r></w:p>")
      << notesXml("footnote",
                  note("footnote", 1,
                       "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr>"
                       "</w:tbl><w:p><w:r><w:t>kept</w:t></w:r><w:del><w:r><w:delText>gone"
                       "</w:delText></w:r></w:del><w:r><w:pict><w:txbxContent><w:p><w:r><w:t>boxed"
                       "</w:t></w:r></w:p></w:txbxContent></w:pict></w:r></w:p>"))
      << QByteArray() << "Body\ncell kept boxed";
}

// Footnotes and endnotes follow the body, one line each; separators are not notes.
void TestDocuments::docxNotes() {
  QFETCH(QByteArray, body);
  QFETCH(QByteArray, footnotes);
  QFETCH(QByteArray, endnotes);
  QFETCH(QString, text);
  QList<QPair<QByteArray, QByteArray>> entries = {{"[Content_Types].xml", "<Types/>"},
                                                  {"word/document.xml", wordXml(body).toUtf8()}};
  // A notes part is written only when the row has one, so the reader must also work without it.
  if (!footnotes.isEmpty()) entries.append({"word/footnotes.xml", footnotes});
  if (!endnotes.isEmpty()) entries.append({"word/endnotes.xml", endnotes});
  const QString path = dir.filePath("notes.docx");
  writeZip(path, entries);
  const DocumentContent result = get_content(path);
  QCOMPARE(result.error, QString());
  QCOMPARE(result.content, text);
  // A damaged notes part makes the document unreadable, as a damaged body does.
  writeZip(path, {entries[0], entries[1], {"word/footnotes.xml", footnotes.left(100)}});
  // The footnotes part is cut to its first 100 bytes, and the error must name that part.
  const DocumentContent damaged = get_content(path);
  QVERIFY2(damaged.error.startsWith("Error: ") && damaged.error.contains("word/footnotes.xml"),
           qPrintable(damaged.error));
  QCOMPARE(damaged.content, QString());
}

void TestDocuments::docxThroughGetContent() {
  // The upper-case .DOCX suffix must still pick the DOCX reader.
  const QString path = dir.filePath("upper.DOCX");
  writeDocx(path, "<w:p><w:r><w:t>Upper</w:t></w:r></w:p>");
  const DocumentContent result = get_content(path);
  QCOMPARE(result.error, QString());
  QCOMPARE(result.content, QString("Upper"));
}

void TestDocuments::docxDamaged_data() {
  QTest::addColumn<QByteArray>("documentXml");  // empty: no word/document.xml at all
  QTest::addColumn<QString>("reason");
  // This archive holds only word/other.xml, without even a content-types entry.
  QTest::newRow("no document part") << QByteArray() << "has no word/document.xml";
  QTest::newRow("broken xml") << wordXml("<w:p><w:r>").toUtf8() << "XML error";
  QTest::newRow("cut short") << wordXml("<w:p/>").toUtf8().left(120) << "unexpected end";
  QTest::newRow("wrong root") << QByteArray("<html><body/></html>") << "root element";
  // A document type declaration is refused outright, so its entities are never expanded.
  QTest::newRow("doctype") << QByteArray("<!DOCTYPE d [<!ENTITY a \"aaaa\">]><d>&a;</d>")
                           << "document type declaration";
  // 100000 unclosed runs must stop at the depth limit of 256 rather than be followed.
  QTest::newRow("deep nesting") << wordXml("<w:p>" + QByteArray("<w:r>").repeated(100000)).toUtf8()
                                << "nested more than 256 deep";
}

void TestDocuments::docxDamaged() {
  QFETCH(QByteArray, documentXml);
  QFETCH(QString, reason);
  const QString path = dir.filePath("damaged.docx");
  // An empty documentXml means the archive has no word/document.xml at all.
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
  // 3 << 20 = 3145728 letters in one run make the unpacked part over 3 MiB, yet it compresses to
  // very little.
  const QByteArray big =
      wordXml("<w:p><w:r><w:t>" + QByteArray(3 << 20, 'a') + "</w:t></w:r></w:p>").toUtf8();
  const QString path = dir.filePath("big.docx");
  writeZip(path, {{"word/document.xml", big}});
  DocxLimits limits;
  limits.maxXmlBytes = 1 << 20;
  // With a 1 MiB limit, the part whose header honestly declares over 3 MiB is refused.
  QVERIFY_EXCEPTION_THROWN(convert_docx_to_txt(path, limits), std::exception);
  // Under the default limit the same file is read, and its text is just the 3145728 letters.
  QCOMPARE(convert_docx_to_txt(path).size(), 3 << 20);

  // Forge the declared uncompressed size (local header at 22, central directory at +24).
  QByteArray bytes = readBytes(path);
  // With one entry, the local header starts at byte 0, and its uncompressed-size field lies at
  // offset 22 of the ZIP format.
  patch32(bytes, 22, 100);
  // The central directory header is found by its signature; its uncompressed-size field lies at
  // offset 24.
  const int central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
  QVERIFY(central > 0);
  // Both headers now claim 100 bytes, so only the actual unpacking can show the part is bigger.
  patch32(bytes, central + 24, 100);
  try {
    convert_docx_data_to_txt(bytes, limits);
    QFAIL("a forged part was read");
  } catch (const std::exception& e) {
    // Either message is accepted: the reader may stop at the limit or notice that the data does
    // not match the declared size.
    QVERIFY2(QString(e.what()).contains("too large") || QString(e.what()).contains("damaged"),
             e.what());
  }

  // A declared size above the default limit is refused before anything is unpacked.
  patch32(bytes, central + 24, 0xF0000000u);
  writeBytes(path, bytes);
  // 0xF0000000 is 4026531840 bytes, far above the default limit, and the error must come through
  // get_content too.
  const DocumentContent result = get_content(path);
  QVERIFY2(result.error.contains("too large"), qPrintable(result.error));
}

void TestDocuments::hyphenatedLineEnds_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("joined");
  // The joined word stays on the upper line and the rest of the lower line moves to a new line.
  QTest::newRow("known word joined") << "the manip-\nulation of data"
                                     << "the manipulation\nof data";
  // A lower-case continuation is joined even when neither word is known, in any script.
  QTest::newRow("unknown words joined in every language")
      << QString::fromUtf8("Ich \xc3\xbc" "ber-\ntrage auszuschlie-\n\xc3\x9f" "en; las p\xc3\xa1gi-\nnas; "
                           "\xd1\x80\xd0\xb0\xd0\xb1\xd0\xbe-\n\xd1\x82\xd0\xb0")
      << QString::fromUtf8("Ich \xc3\xbc" "bertrage\nauszuschlie\xc3\x9f" "en;\nlas p\xc3\xa1ginas;\n"
                           "\xd1\x80\xd0\xb0\xd0\xb1\xd0\xbe\xd1\x82\xd0\xb0");
  // If the hyphenated form is known, the line break goes away but the hyphen stays.
  QTest::newRow("known hyphenated form keeps its hyphen") << "an e-\nmail here and well-\nknown"
                                                          << "an e-mail\nhere and well-known";
  // A capital after the break keeps the hyphen, even though the word is not known.
  QTest::newRow("capital after the hyphen: kept") << "the Koma-\nScript classes"
                                                  << "the Koma-Script\nclasses";
  // When the rest of the word fills its line, the lines merge with no empty line left behind.
  QTest::newRow("rest of the word alone on its line") << "manip-\nulation\nnext"
                                                      << "manipulation\nnext";
  // Blanks between the hyphen and the line end do not stop the join.
  QTest::newRow("blanks after the hyphen") << "manip-  \nulation"
                                           << "manipulation";
  // A soft hyphen at a line end is always removed and the parts joined, whatever letter follows.
  QTest::newRow("soft hyphen always joined")
      << QString::fromUtf8("Zorb\xc2\xad\nQuux") << "ZorbQuux";
  // A word with letters before the hyphen is joined, but a bare number like "2-" keeps its hyphen.
  QTest::newRow("digits in the word") << "i386-\nsolaris and 2-\nfach"
                                     << "i386solaris\nand 2-\nfach";
  // A dash alone, a hyphen followed by a blank or a blank before "2-": none of these is a
  // hyphenated word end, so the text is left as it is.
  QTest::newRow("not a word end") << "- item\n-\nmanip- \n 2-\n3"
                                  << "- item\n-\nmanip- \n 2-\n3";
  // A next line that starts with a blank is not a continuation, so nothing changes.
  QTest::newRow("next line starts otherwise") << "manip-\n ulation"
                                              << "manip-\n ulation";
}

void TestDocuments::hyphenatedLineEnds() {
  QFETCH(QString, text);
  QFETCH(QString, joined);
  const QStringList known = {"manipulation", "e-mail", "email", "well", "known", "well-known"};
  // The predicate answers from the small known-word list, ignoring case.
  QCOMPARE(joinHyphenatedWords(
               text, [&](const QString& w) { return known.contains(w, Qt::CaseInsensitive); }),
           joined);
}

// QTEST_GUILESS_MAIN suffices because these tests build no widgets.
QTEST_GUILESS_MAIN(TestDocuments)
#include "test_documents.moc"
