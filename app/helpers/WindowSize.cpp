/*
 * Sizes and places the main window so that its frame fits inside the screen's available area.
 */
#include "helpers/WindowSize.h"

#include <algorithm>

QSize fittedWindowSize(const QSize& wanted, const QRect& available, const QSize& frame) {
  // Never below 1×1, even when the frame alone is larger than the available area.
  return wanted.boundedTo(available.size() - frame).expandedTo(QSize(1, 1));
}

QPoint centredTopLeft(const QSize& frameSize, const QRect& available) {
  QRect frame(QPoint(0, 0), frameSize);
  frame.moveCenter(available.center());
  return QPoint(std::max(frame.left(), available.left()), std::max(frame.top(), available.top()));
}

QRect refittedGeometry(const QRect& window, const QRect& frame, const QRect& available,
                       const QSize& wanted) {
  if (available.contains(frame)) return window;
  // What the frame adds, e.g. 10×40 for an 800×600 client in an 810×640 frame; the fitted size
  // leaves that much room.
  const QSize allowance = frame.size() - window.size();
  const QSize size = fittedWindowSize(wanted, available, allowance);
  const QPoint frameTopLeft = centredTopLeft(size + allowance, available);
  // The client area sits inside the frame as before.
  return QRect(frameTopLeft + (window.topLeft() - frame.topLeft()), size);
}
