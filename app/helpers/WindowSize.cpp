#include "helpers/WindowSize.h"

#include <algorithm>

QSize fittedWindowSize(const QSize& wanted, const QRect& available, const QSize& frame) {
  return wanted.boundedTo(available.size() - frame).expandedTo(QSize(1, 1));
}

QPoint centredTopLeft(const QSize& frameSize, const QRect& available) {
  QRect frame(QPoint(0, 0), frameSize);
  frame.moveCenter(available.center());
  return QPoint(std::max(frame.left(), available.left()), std::max(frame.top(), available.top()));
}
