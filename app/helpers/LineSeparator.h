#pragma once

#include <QRegularExpression>
#include <QString>

// The platform's line separator: CR LF on Windows, LF elsewhere.
inline QString lineSeparator() {
#ifdef Q_OS_WIN
  return QStringLiteral("\r\n");
#else
  return QStringLiteral("\n");
#endif
}

// Runs of one or more line-break characters (CR or LF, in any mix).
inline const QRegularExpression& lineBreakRuns() {
  static const QRegularExpression re(QStringLiteral("[\\r\\n]+"));
  return re;
}
