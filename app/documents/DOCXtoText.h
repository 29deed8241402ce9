// Plain text of a DOCX document: the paragraphs of its body, through libzip and an XML reader.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "documents/ReadControl.h"

// Bounds that keep a damaged or hostile document from exhausting memory or time.
struct DocxLimits {
  std::uint64_t maxXmlBytes = 256ULL * 1024 * 1024;  // uncompressed size of each text part
  int maxDepth = 256;                                // XML element nesting
};

// The text of every paragraph of the document body, in document order, joined by "\n" (none
// after the last): paragraphs of the body itself, of table cells and of content controls
// (w:sdt), each followed by the paragraphs of the text boxes it holds (the first copy of
// alternate content only). Then the footnotes and then the endnotes, one line each (the
// paragraphs of a note joined by blanks), in the order the body refers to them, followed by
// any it does not refer to. Runs give their text, w:tab a tab, w:br and w:cr a line feed.
// Text deleted or moved away by tracked changes (w:del, w:moveFrom) is left out, and a
// paragraph whose mark was deleted or moved runs on into the next; headers, footers and
// comments are not read. Throws DocumentError (see DocumentError.h) with a description when
// the file is not a readable DOCX document, or when `control` asks to stop.
QString convert_docx_to_txt(const QString& path, const DocxLimits& limits = DocxLimits(),
                            const ReadControl& control = ReadControl());

// The same over a DOCX document held in memory; for tests and fuzzing.
QString convert_docx_data_to_txt(const QByteArray& data, const DocxLimits& limits = DocxLimits());

// The body text alone over the bytes of word/document.xml (no archive, no notes); for tests
// and fuzzing.
QString docx_body_text(const QByteArray& documentXml, const DocxLimits& limits = DocxLimits());
