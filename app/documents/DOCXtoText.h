// Plain text of a DOCX document: the paragraphs of its body, through libzip and an XML reader.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// Bounds that keep a damaged or hostile document from exhausting memory or time.
struct DocxLimits {
  std::uint64_t maxXmlBytes = 256ULL * 1024 * 1024;  // uncompressed size of word/document.xml
  int maxDepth = 256;                                // XML element nesting
};

// The text of every paragraph that stands directly in the document body, in order, joined by
// "\n" (none after the last). Runs give their text, w:tab a tab, w:br and w:cr a line feed;
// tables, headers, footers, notes and text boxes are not read. Throws DocumentError (see
// DocumentError.h) with a description when the file is not a readable DOCX document.
QString convert_docx_to_txt(const QString& path, const DocxLimits& limits = DocxLimits());

// The same over a DOCX document held in memory; for tests and fuzzing.
QString convert_docx_data_to_txt(const QByteArray& data, const DocxLimits& limits = DocxLimits());

// The same over the bytes of word/document.xml alone (no archive); for tests and fuzzing.
QString docx_body_text(const QByteArray& documentXml, const DocxLimits& limits = DocxLimits());
