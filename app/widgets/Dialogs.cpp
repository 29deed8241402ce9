#include "widgets/Dialogs.h"

#include <QMessageBox>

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

bool divertScrollingWarning(const QString& title, const QString& text) {
  return divert(Kind::ScrollingWarning, title, text);
}

}  // namespace dialogs
