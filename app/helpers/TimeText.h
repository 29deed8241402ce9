#pragma once

#include <QString>

// "<message>: <seconds> seconds", the seconds rounded to four decimal places and written
// with as few digits as that needs but at least one after the point (2.0, 0.5, 1.2346).
QString timeTakenText(const QString& message, double seconds);

// "Job stopped after <seconds> seconds", the seconds written as above.
QString stoppedText(double seconds);

// "Job stopped on an error after <seconds> seconds", the seconds written as above.
QString failedText(double seconds);
