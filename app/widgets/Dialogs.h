// The one way the application shows a modal message box. Tests install a handler that
// records each request and answers at once, so that no test waits on a dialog.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace dialogs {

enum class Kind { Warning, Information, ScrollingWarning, About, Question };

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
// A modal question over `parent` with one button per entry of `buttons`, the last one the
// Cancel button (also Escape and the title bar's close); the index of the button pressed.
// While a handler is installed, it gets the request (the buttons joined by "|" after the
// text's "\n---\n") and the answer is the one set by setQuestionAnswer.
int question(QWidget* parent, const QString& title, const QString& text,
             const QStringList& buttons);
// The index the next diverted questions answer with (default: the last button).
void setQuestionAnswer(int index);
// Hands a scrolling-warning request to the handler when one is installed; returns true
// when it did, so that the caller shows its own dialog only otherwise.
bool divertScrollingWarning(const QString& title, const QString& text);

}  // namespace dialogs
