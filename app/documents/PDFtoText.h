// Plain text of a PDF document through poppler.
#pragma once

#include <QByteArray>
#include <QString>

#include "documents/ReadControl.h"

// The text of every page in order, laid out by layoutPageText (reading order, columns one
// after the other, blanks where the page shows gaps, rotated pages turned), each page on lines
// of its own (no form feeds), Latin ligature characters (U+FB00 to U+FB06) written out as
// letters. The document is opened with the empty password; one that is locked or forbids
// copying its text is refused, and so is one whose pages hold no text at all (scanned pages)
// or whose text is mostly unmapped or private-use codes (fonts without a map to letters). Throws DocumentError (see
// DocumentError.h) with a description on failure or when `control` asks to stop.
QString convert_pdf_to_txt(const QString& path, const ReadControl& control = ReadControl());

// The same over a PDF document held in memory; for fuzzing.
QString convert_pdf_data_to_txt(const QByteArray& data);
