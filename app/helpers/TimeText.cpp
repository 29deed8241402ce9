#include "helpers/TimeText.h"

#include <cmath>

QString timeTakenText(const QString& message, double seconds) {
  QString number = QString::number(std::round(seconds * 1e4) / 1e4, 'f', 4);
  while (number.endsWith(QLatin1Char('0')) && !number.endsWith(QLatin1String(".0"))) number.chop(1);
  return QStringLiteral("%1: %2 seconds").arg(message, number);
}
