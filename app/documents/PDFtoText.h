// Plain text of a PDF document through poppler.
#pragma once

#include <QString>

#include "documents/ReadControl.h"

// The text of every page in order, in reading order (the columns of a page one after the
// other, no blanks added for the layout), each page on lines of its own (no form feeds),
// Latin ligature characters (U+FB00 to U+FB06) written out as letters. The document is opened
// with the empty password; one that is locked or forbids copying its text is refused, and so
// is one whose pages hold no text at all (scanned pages). Throws DocumentError (see
// DocumentError.h) with a description on failure or when `control` asks to stop.
QString convert_pdf_to_txt(const QString& path, const ReadControl& control = ReadControl());
