// A warning box with a short message and a scrolling, read-only report below it.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QDialogButtonBox;
class QLabel;
class QTextEdit;

class MessageBoxScroll : public QDialog {
  Q_OBJECT
 public:
  // Builds the dialog and runs it modally; returns when the user has closed it.
  // `parent` is accepted and not used: the dialog is always a window of its own.
  explicit MessageBoxScroll(QWidget* parent = nullptr,
                            const QString& title = QStringLiteral("warning"),
                            const QString& message = QString(),
                            const QString& scrollmessage = QString());

  QLabel* iconLabel() const { return icon_; }
  QLabel* messageLabel() const { return message_; }
  QTextEdit* textEdit() const { return text_; }
  QDialogButtonBox* buttonBox() const { return buttons_; }

  // Test seam: when set, the constructor calls it with the finished dialog instead of
  // running the dialog's event loop. Otherwise a handler installed with dialogs::setHandler
  // receives a ScrollingWarning request (text: message, a blank line, the report) instead.
  static std::function<void(MessageBoxScroll&)> showHook;

 private:
  QLabel* icon_;
  QLabel* message_;
  QTextEdit* text_;
  QDialogButtonBox* buttons_;
};
