// Words hyphenated at the end of a line of extracted text ("manip-" / "ulation").
#pragma once

#include <QString>
#include <functional>

// Whether the language model knows a word.
using KnowsWord = std::function<bool(const QString& word)>;

// Joins every word split by a hyphen at a line end with its rest at the start of the next
// line: into one word ("manipulation", "übertrage") when the rest starts in lower case and
// `knows` does not know the hyphenated form, otherwise keeping the hyphen ("e-mail",
// "Koma-Script"); a soft hyphen always goes. The rest of the word, with what sticks to it
// up to the next blank, moves up to the end of the first line; the next line keeps what
// follows (and goes when nothing does). Other text is unchanged.
QString joinHyphenatedWords(const QString& text, const KnowsWord& knows);
