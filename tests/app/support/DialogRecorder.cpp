#include "DialogRecorder.h"

#include <QStringList>

DialogRecorder::DialogRecorder()
    : previous_(dialogs::setHandler([this](const dialogs::Request& r) { requests_.append(r); })) {}

DialogRecorder::~DialogRecorder() { dialogs::setHandler(previous_); }

QList<dialogs::Request> DialogRecorder::ofKind(dialogs::Kind kind) const {
  QList<dialogs::Request> out;
  for (const dialogs::Request& r : requests_)
    if (r.kind == kind) out.append(r);
  return out;
}

QString DialogRecorder::summary() const {
  QStringList lines;
  for (const dialogs::Request& r : requests_) lines << r.title + ": " + r.text;
  return lines.join(QLatin1Char('\n'));
}
