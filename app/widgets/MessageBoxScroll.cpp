/*
 * Builds a modal warning window with a warning icon and the message on top, the read-only report
 * across both columns beneath, and a single OK button. The constructor lays out the widgets and
 * then shows the window in one of three ways: through the test hook, through a diverting dialogs
 * handler, or with its own event loop.
 */
#include "widgets/MessageBoxScroll.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>
#include <QTextEdit>

#include "widgets/Dialogs.h"

std::function<void(MessageBoxScroll&)> MessageBoxScroll::showHook;

MessageBoxScroll::MessageBoxScroll(QWidget* /*parent*/, const QString& title,
                                   const QString& message, const QString& scrollmessage)
    : QDialog(nullptr) {
  icon_ = new QLabel(QString(), this);
  icon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(QSize(64, 64)));

  message_ = new QLabel(message, this);

  text_ = new QTextEdit(this);
  text_->setReadOnly(true);
  text_->setText(scrollmessage);

  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* grid = new QGridLayout(this);
  grid->addWidget(icon_, 0, 0, 1, 1);
  grid->addWidget(message_, 0, 1, 1, 1, Qt::AlignLeft);
  grid->addWidget(text_, 1, 0, 1, 2);
  grid->addWidget(buttons_, 2, 0, 1, 2);
  // Column 1 takes all spare width, so the icon column keeps the pixmap's size.
  grid->setColumnStretch(1, 1);
  setLayout(grid);

  setWindowTitle(title);
  resize(576, 324);

  // The hook is checked first. exec() runs only when divertScrollingWarning returns false, and in
  // that case the constructor returns only after the window is closed.
  if (showHook)
    showHook(*this);
  else if (!dialogs::divertScrollingWarning(title,
                                            message + QStringLiteral("\n\n") + scrollmessage))
    exec();
}
