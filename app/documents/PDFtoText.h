// Plain text of a PDF document through poppler.
#pragma once

#include <QString>

// The text of every page in order, laid out as on the page, pages separated by a line end
// (no form feeds), Latin ligature characters (U+FB00 to U+FB06) written out as letters.
// The document is opened with the empty password; one that is locked or forbids copying its
// text is refused. Throws DocumentError (see DocumentError.h) with a description on failure.
QString convert_pdf_to_txt(const QString& path);
