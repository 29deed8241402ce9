#include "widgets/Dialogs.h"

#include <QMessageBox>
#include <QPushButton>

namespace dialogs {
namespace {

Handler& currentHandler() {
  static Handler handler;
  return handler;
}

bool divert(Kind kind, const QString& title, const QString& text) {
  const Handler& handler = currentHandler();
  if (!handler) return false;
  handler(Request{kind, title, text});
  return true;
}

int& questionAnswer() {
  static int answer = -1;
  return answer;
}

}  // namespace

Handler setHandler(Handler handler) {
  Handler previous = std::move(currentHandler());
  currentHandler() = std::move(handler);
  return previous;
}

void warning(QWidget* parent, const QString& title, const QString& text) {
  if (!divert(Kind::Warning, title, text)) QMessageBox::warning(parent, title, text);
}

void information(QWidget* parent, const QString& title, const QString& text) {
  if (!divert(Kind::Information, title, text)) QMessageBox::information(parent, title, text);
}

void about(QWidget* parent, const QString& title, const QString& text) {
  if (!divert(Kind::About, title, text)) QMessageBox::about(parent, title, text);
}

int question(QWidget* parent, const QString& title, const QString& text,
             const QStringList& buttons) {
  const int last = static_cast<int>(buttons.size()) - 1;
  if (divert(Kind::Question, title, text + QStringLiteral("\n---\n") + buttons.join(QLatin1Char('|')))) {
    const int answer = questionAnswer();
    return answer >= 0 && answer <= last ? answer : last;
  }
  QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
  QList<QPushButton*> pushButtons;
  for (int i = 0; i <= last; ++i)
    pushButtons << box.addButton(buttons[i], i == last ? QMessageBox::RejectRole
                                                       : QMessageBox::AcceptRole);
  if (last > 0) box.setDefaultButton(pushButtons.first());
  if (last >= 0) box.setEscapeButton(pushButtons.last());
  box.exec();
  const int pressed = pushButtons.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
  return pressed >= 0 ? pressed : last;
}

void setQuestionAnswer(int index) { questionAnswer() = index; }

bool divertScrollingWarning(const QString& title, const QString& text) {
  return divert(Kind::ScrollingWarning, title, text);
}

}  // namespace dialogs
