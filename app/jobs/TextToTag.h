// The text of a document as the file job tags it.
#pragma once

#include <QString>

#include "documents/ReadControl.h"
#include "documents/get_content.h"
#include "parlune/nlp.h"

// get_content of `path`; for a PDF, the words broken at its line ends are joined again
// (joinHyphenatedWords, a hyphenated form that `nlp` knows keeps its hyphen).
DocumentContent textToTag(const QString& path, const parlune::Pipeline& nlp,
                          const ReadControl& control = ReadControl());
