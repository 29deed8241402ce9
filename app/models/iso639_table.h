// English names of the ISO 639-1 languages, generated from Debian's iso-codes data by
// tools/gen_iso639_table.py.
#pragma once

#include <QString>

namespace iso639 {

// The English name of a two-letter code as the standard spells it (e.g. "Spanish; Castilian"),
// or an empty string when the code is not in the table.
QString englishName(const QString& alpha2);

}  // namespace iso639
