#pragma once

#include <QString>

// The platform's line separator: CR LF on Windows, LF elsewhere.
inline QString lineSeparator() {
#ifdef Q_OS_WIN
  return QStringLiteral("\r\n");
#else
  return QStringLiteral("\n");
#endif
}
