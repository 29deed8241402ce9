/*
 * Paints one row per PosCount. Each row has the label right-aligned in a column as wide as the
 * widest label, a bar whose length is the count's fraction of the largest count, and the count
 * with its share after the bar. The size hints use the same row height and label width.
 */
#include "window/PosBarChart.h"

#include <QPainter>
#include <algorithm>

namespace {

// For example, a count of 42 with a share of 0.1234 reads "42 (12.3 %)".
QString countText(const PosCount& part) {
  return QStringLiteral("%1 (%2 %)").arg(part.count).arg(part.share * 100, 0, 'f', 1);
}

}  // namespace

PosBarChart::PosBarChart(std::vector<PosCount> parts, QWidget* parent)
    : QWidget(parent), parts_(std::move(parts)) {
  setAccessibleName(QStringLiteral("Parts of speech chart"));
}

int PosBarChart::rowHeight() const { return fontMetrics().height() + 6; }

int PosBarChart::labelWidth() const {
  int width = 0;
  for (const PosCount& part : parts_)
    width = std::max(width, fontMetrics().horizontalAdvance(part.label));
  return width + 12;
}

QSize PosBarChart::sizeHint() const {
  return QSize(labelWidth() + 360, rowHeight() * static_cast<int>(parts_.size()) + 8);
}

QSize PosBarChart::minimumSizeHint() const {
  return QSize(labelWidth() + 160, rowHeight() * static_cast<int>(parts_.size()) + 8);
}

void PosBarChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, false);
  const int row = rowHeight();
  const int left = labelWidth();
  // Starting at 1 keeps the division below from being by zero when the list is empty or all counts
  // are 0.
  qint64 most = 1;
  for (const PosCount& part : parts_) most = std::max(most, part.count);
  int widest = 0;
  for (const PosCount& part : parts_)
    widest = std::max(widest, fontMetrics().horizontalAdvance(countText(part)));
  // The width left for bars after the labels, the widest count text and the margins, never under
  // 20 pixels.
  const int room = std::max(20, width() - left - widest - 16);
  int y = 4;
  for (const PosCount& part : parts_) {
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(0, y, left - 8, row), Qt::AlignRight | Qt::AlignVCenter, part.label);
    const PosColours& colours = coloursOf(part.category);
    // A bar takes the category's background, else its text colour, else the palette's Mid colour.
    QColor fill = colours.background.isValid() ? colours.background
                  : colours.text.isValid()     ? colours.text
                                               : palette().color(QPalette::Mid);
    // Example: with room 300, a count of 50 and a largest count of 200, the bar is 75 pixels. Any
    // bar is at least 1 pixel, so a count of 0 still shows.
    const int length = std::max<int>(1, static_cast<int>(room * part.count / most));
    painter.fillRect(QRect(left, y + 3, length, row - 6), fill);
    painter.drawText(QRect(left + length + 6, y, widest + 8, row), Qt::AlignLeft | Qt::AlignVCenter,
                     countText(part));
    y += row;
  }
}
