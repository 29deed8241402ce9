// Natural order of paths: digit runs compare by value, text pieces in lower case.
#pragma once

#include <QString>
#include <QStringList>

// True when `a` comes before `b` in natural order. The whole string is cut into alternating
// text pieces (compared in lower case, by code point) and runs of ASCII digits (compared by
// numeric value, whatever their length); a key that is a prefix of the other sorts first.
bool naturalLess(const QString& a, const QString& b);

// The same strings in natural order (stable for equal keys).
QStringList naturalSorted(QStringList items);
