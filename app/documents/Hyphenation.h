// Words hyphenated at the end of a line of extracted text ("manip-" / "ulation").
#pragma once

#include <QString>
#include <functional>

// Whether the language model knows a word.
using KnowsWord = std::function<bool(const QString& word)>;

// Joins every word split by a hyphen at a line end with its rest at the start of the next
// line: into one word ("manipulation") when `knows` knows the joined form and not the
// hyphenated one, otherwise keeping the hyphen ("well-known"). The rest of the word moves up
// to the end of the first line; the next line keeps what follows it (and goes when nothing
// does). Other text is unchanged.
QString joinHyphenatedWords(const QString& text, const KnowsWord& knows);
