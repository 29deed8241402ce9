/*
 * Formats job times as fixed phrases around a seconds number rounded to four decimal places.
 */
#include "helpers/TimeText.h"

#include <cmath>

namespace {

QString secondsText(double seconds) {
  QString number = QString::number(std::round(seconds * 1e4) / 1e4, 'f', 4);
  while (number.endsWith(QLatin1Char('0')) && !number.endsWith(QLatin1String(".0"))) number.chop(1);
  return number;
}

}  // namespace

QString timeTakenText(const QString& message, double seconds) {
  return QStringLiteral("%1: %2 seconds").arg(message, secondsText(seconds));
}

QString stoppedText(double seconds) {
  return QStringLiteral("Job stopped after %1 seconds").arg(secondsText(seconds));
}

QString failedText(double seconds) {
  return QStringLiteral("Job stopped on an error after %1 seconds").arg(secondsText(seconds));
}
