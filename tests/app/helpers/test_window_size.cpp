// The main window's size on screens of every size: 1344 x 756 where it fits, else the screen.
#include <QtTest>

#include "helpers/WindowSize.h"

class TestWindowSize : public QObject {
  Q_OBJECT
 private slots:
  void fitsTheScreen_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("topLeft");  // of the frame (10 x 40 more), centred, on the screen
    QTest::newRow("large screen") << QRect(0, 0, 1920, 1040) << QSize(1344, 756)
                                  << QPoint(283, 122);
    QTest::newRow("1280 x 800, panel at the top")
        << QRect(0, 27, 1280, 773) << QSize(1270, 733) << QPoint(0, 27);
    QTest::newRow("1024 x 768") << QRect(0, 0, 1024, 738) << QSize(1014, 698) << QPoint(0, 0);
    QTest::newRow("second screen on the right")
        << QRect(1920, 0, 1366, 768) << QSize(1344, 728) << QPoint(1926, 0);
  }
  void fitsTheScreen() {
    QFETCH(QRect, available);
    QFETCH(QSize, size);
    QFETCH(QPoint, topLeft);
    const QSize frame(10, 40);
    const QSize fitted = fittedWindowSize(QSize(1344, 756), available, frame);
    QCOMPARE(fitted, size);
    QCOMPARE(centredTopLeft(fitted + frame, available), topLeft);
    QVERIFY(available.contains(QRect(topLeft, fitted + frame)));
  }
};

QTEST_GUILESS_MAIN(TestWindowSize)
#include "test_window_size.moc"
