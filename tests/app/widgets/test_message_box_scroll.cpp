// The scrolling warning box: its widgets, layout, size, and that it runs modally until closed.
#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include "widgets/Dialogs.h"
#include "widgets/MessageBoxScroll.h"

namespace {

// What the dialog looked like when shown.
struct Shown {
  // Texts as the box showed them: window title, message label and the report in the text edit.
  QString title, message, report;
  QSize size;
  bool modalRun = false;
  // Starts true so that `!hasParent` only holds once `inspect` has really run and found no parent
  // widget.
  bool hasParent = true;
  bool readOnly = false;
  bool iconSet = false;
  QList<QDialogButtonBox::StandardButton> buttons;
  QList<QRect> cells;  // grid cells (row, column, row span, column span) of the four widgets
  Qt::Alignment messageAlignment;
  int stretch = 0;
};

// Called from `showHook` while the box is being shown, so it sees the widgets before the
// constructor returns. It assumes the box's layout is a `QGridLayout` and that all four widgets
// are in it.
Shown inspect(MessageBoxScroll& box) {
  Shown s;
  s.title = box.windowTitle();
  s.message = box.messageLabel()->text();
  s.report = box.textEdit()->toPlainText();
  s.size = box.size();
  s.hasParent = box.parentWidget() != nullptr;
  s.readOnly = box.textEdit()->isReadOnly();
  // `ReturnByValue` gives a `QPixmap` copy, which is null when the label has no icon.
  s.iconSet = !box.iconLabel()->pixmap(Qt::ReturnByValue).isNull();
  // Maps each button to its standard-button value, so the comparison does not depend on the
  // button's text.
  for (QAbstractButton* b : box.buttonBox()->buttons())
    s.buttons << box.buttonBox()->standardButton(b);
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  // Fixed order of icon, message, text edit and button box; `cells` is compared in this order.
  for (QWidget* w :
       {static_cast<QWidget*>(box.iconLabel()), static_cast<QWidget*>(box.messageLabel()),
        static_cast<QWidget*>(box.textEdit()), static_cast<QWidget*>(box.buttonBox())}) {
    int row, column, rowSpan, columnSpan;
    grid->getItemPosition(grid->indexOf(w), &row, &column, &rowSpan, &columnSpan);
    // The cell is packed as x = column, y = row, width = column span and height = row span. For
    // example, `QRect(0, 1, 2, 1)` is row 1, starting at column 0 and spanning two columns.
    s.cells << QRect(column, row, columnSpan, rowSpan);
  }
  // This is the alignment of the grid item holding the label, not the label's own text alignment.
  s.messageAlignment = grid->itemAt(grid->indexOf(box.messageLabel()))->alignment();
  // Column 1 is the message's column.
  s.stretch = grid->columnStretch(1);
  return s;
}

}  // namespace

class TestMessageBoxScroll : public QObject {
  Q_OBJECT
 private slots:
  // Runs after every test function and clears the static hook, so a lambda that captures an ended
  // test's locals is never called again.
  void cleanup() { MessageBoxScroll::showHook = nullptr; }
  void layoutAndTexts();
  void defaults();
  void closesBy_data();
  void closesBy();
  void dialogSeamReceivesRequest();
};

void TestMessageBoxScroll::layoutAndTexts() {
  QWidget parent;
  Shown shown;
  MessageBoxScroll::showHook = [&](MessageBoxScroll& box) { shown = inspect(box); };
  // 200 equal lines joined with '\n' give a report far taller than the box.
  const QString report =
      QStringList(QVector<QString>(200, "a line of the report").toList()).join('\n');
  // The temporary is built and destroyed in this statement; the hook records the box during
  // construction. No test that sets `showHook` closes the box, so the constructor is expected to
  // return once the hook has run.
  MessageBoxScroll(&parent, "Warning", "Some files could not be read.", report);
  QCOMPARE(shown.title, QString("Warning"));
  QCOMPARE(shown.message, QString("Some files could not be read."));
  QCOMPARE(shown.report, report);
  // The size is fixed, whatever the report's length.
  QCOMPARE(shown.size, QSize(576, 324));
  // A parent was passed, yet the shown box must have no parent widget.
  QVERIFY(!shown.hasParent);
  QVERIFY(shown.readOnly);
  QVERIFY(shown.iconSet);
  QCOMPARE(shown.buttons, QList<QDialogButtonBox::StandardButton>{QDialogButtonBox::Ok});
  // Icon at row 0, column 0; message at row 0, column 1; text edit on row 1 and buttons on row 2,
  // each spanning both columns.
  QCOMPARE(shown.cells, (QList<QRect>{QRect(0, 0, 1, 1), QRect(1, 0, 1, 1), QRect(0, 1, 2, 1),
                                      QRect(0, 2, 2, 1)}));
  QCOMPARE(shown.messageAlignment, Qt::Alignment(Qt::AlignLeft));
  QCOMPARE(shown.stretch, 1);
}

void TestMessageBoxScroll::defaults() {
  Shown shown;
  MessageBoxScroll::showHook = [&](MessageBoxScroll& box) { shown = inspect(box); };
  MessageBoxScroll box;
  // The default title is the lower-case "warning", and the message and report are empty.
  QCOMPARE(shown.title, QString("warning"));
  QCOMPARE(shown.message, QString());
  QCOMPARE(shown.report, QString());
}

void TestMessageBoxScroll::closesBy_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("ok") << "ok";
  QTest::newRow("escape") << "escape";
  QTest::newRow("close button") << "close";
}

// The constructor runs the dialog modally and returns once the user closed it.
void TestMessageBoxScroll::closesBy() {
  QFETCH(QString, how);
  bool wasVisibleAndModal = false;
  // A zero-delay timer fires only once an event loop runs, which here is the dialog's own modal
  // loop started by the constructor below.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<MessageBoxScroll*>(QApplication::activeModalWidget());
    // A failing `QVERIFY` leaves only the lambda, but the test is still marked failed.
    QVERIFY(box);
    wasVisibleAndModal = box->isVisible() && box->isModal();
    if (how == "ok")
      box->buttonBox()->button(QDialogButtonBox::Ok)->click();
    else if (how == "escape")
      QTest::keyClick(box, Qt::Key_Escape);
    else
      box->close();
  });
  MessageBoxScroll box(nullptr, "Warning", "message", "report");
  // Stays false if the timer never fired inside the modal loop.
  QVERIFY(wasVisibleAndModal);
  // After the constructor returns, the object still exists but is hidden.
  QVERIFY(!box.isVisible());
}

void TestMessageBoxScroll::dialogSeamReceivesRequest() {
  QList<dialogs::Request> requests;
  // `setHandler` returns the handler it replaces. It is restored before the checks, so a failing
  // comparison cannot leave this recording handler installed.
  const dialogs::Handler previous =
      dialogs::setHandler([&](const dialogs::Request& r) { requests << r; });
  MessageBoxScroll(nullptr, "Warning", "The following file could not be read.", "/a.txt\nError: x");
  dialogs::setHandler(previous);
  QCOMPARE(requests.size(), 1);
  QCOMPARE(requests[0].kind, dialogs::Kind::ScrollingWarning);
  QCOMPARE(requests[0].title, QString("Warning"));
  // The recorded text is the message, a blank line, then the report: "…read." + "\n\n" +
  // "/a.txt\nError: x".
  QCOMPARE(requests[0].text, QString("The following file could not be read.\n\n/a.txt\nError: x"));
}

QTEST_MAIN(TestMessageBoxScroll)
#include "test_message_box_scroll.moc"
