// Reads a document as plain text: .txt itself, .pdf and .docx through their converters.
#pragma once

#include <QString>
#include <QStringList>

#include "documents/ReadControl.h"

// The text of a document, or why it could not be read. A non-empty `error` always comes
// with an empty `content`; an empty `error` means success, even when `content` is empty.
struct DocumentContent {
  QString content;
  QString error;  // "UnicodeDecodeError: ..." or "Error: ..."; empty on success
  QString encoding;  // the legacy encoding a text file was read in ("Windows-1252"); empty
                     // for UTF-8 text and for other documents
};

// The extensions of the documents the application reads, in the order the file dialogs offer
// them. Compared without case wherever a path is tested (FileIO::hasExtension).
const QStringList& documentExtensions();

// Largest .txt file that is read (bytes).
constexpr qint64 kMaxTextFileBytes = 512LL * 1024 * 1024;

// Chooses the reader by the file's extension, compared in lower case: ".txt" is decoded
// (decodeTextBytes: UTF-8 with its byte-order mark dropped, UTF-16 with a byte-order mark, a
// recognised legacy 8-bit encoding; CR LF and lone CR read as LF), ".pdf" and ".docx" go to
// their converters, anything else gives empty content without an error. `encoding` is
// "utf-8-sig" (the default, as above) or "utf-8" (strict UTF-8 alone, no mark dropped).
// `control` follows the pages of a long document and can cut the read short (the result is
// then an error). Never throws.
DocumentContent get_content(const QString& doc_path,
                            const QString& encoding = QStringLiteral("utf-8-sig"),
                            const ReadControl& control = ReadControl());

// Replaces every CR LF pair and every lone CR by LF.
QString normalizeLineEnds(QString text);
