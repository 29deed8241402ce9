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

  // Once shown, the real frame: a window whose frame sticks out is shrunk by what the frame
  // adds and centred; one inside stays.
  void refitsWithTheRealFrame_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("result");
    QTest::newRow("1366 x 768, bottom at 773")
        << QRect(0, 0, 1366, 768) << QRect(11, 37, 1344, 731) << QRect(6, 0, 1354, 773)
        << QRect(11, 37, 1344, 726);
    QTest::newRow("1366 x 768, panel at the top")
        << QRect(0, 27, 1366, 741) << QRect(11, 40, 1344, 715) << QRect(6, 5, 1354, 755)
        << QRect(11, 62, 1344, 701);
    QTest::newRow("1280 x 800, panel at the bottom")
        << QRect(0, 0, 1280, 760) << QRect(5, 35, 1270, 730) << QRect(0, 0, 1280, 770)
        << QRect(5, 35, 1270, 720);
    QTest::newRow("inside: unchanged") << QRect(0, 0, 1920, 1040) << QRect(100, 100, 800, 600)
                                       << QRect(95, 65, 810, 640) << QRect(100, 100, 800, 600);
  }
  void refitsWithTheRealFrame() {
    QFETCH(QRect, available);
    QFETCH(QRect, window);
    QFETCH(QRect, frame);
    QFETCH(QRect, result);
    const QRect refitted = refittedGeometry(window, frame, available, QSize(1344, 756));
    QCOMPARE(refitted, result);
    const QRect newFrame(refitted.topLeft() - (window.topLeft() - frame.topLeft()),
                         refitted.size() + (frame.size() - window.size()));
    QVERIFY(available.contains(newFrame));
  }
};

QTEST_GUILESS_MAIN(TestWindowSize)
#include "test_window_size.moc"
