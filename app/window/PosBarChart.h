// A bar chart of the parts of speech of a text: one bar per label, most frequent first, in
// the label's colour, with its count and share.
#pragma once

#include <QWidget>
#include <vector>

#include "analysis/TextStatistics.h"

class PosBarChart : public QWidget {
  Q_OBJECT
 public:
  explicit PosBarChart(std::vector<PosCount> parts, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int rowHeight() const;
  int labelWidth() const;
  std::vector<PosCount> parts_;
};
