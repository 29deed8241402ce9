// The one way the application shows a modal message box. Tests install a handler that
// records each request and answers at once, so that no test waits on a dialog.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace dialogs {

enum class Kind { Warning, Information, ScrollingWarning, About };

struct Request {
  Kind kind;
  QString title;
  QString text;
};

// Receives every request instead of the real dialog while installed.
using Handler = std::function<void(const Request&)>;

// Installs `handler` (an empty one restores the real dialogs); returns the one it replaces.
Handler setHandler(Handler handler);

// A modal QMessageBox::warning over `parent`.
void warning(QWidget* parent, const QString& title, const QString& text);
// A modal QMessageBox::information over `parent`.
void information(QWidget* parent, const QString& title, const QString& text);
// A modal QMessageBox::about over `parent`; `text` is rich text.
void about(QWidget* parent, const QString& title, const QString& text);
// Hands a scrolling-warning request to the handler when one is installed; returns true
// when it did, so that the caller shows its own dialog only otherwise.
bool divertScrollingWarning(const QString& title, const QString& text);

}  // namespace dialogs
