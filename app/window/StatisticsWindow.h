// The statistics of one tagged text: its figures, a bar chart of its parts of speech and
// the most frequent lemmas of each; copied as a table or saved as CSV.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

#include "analysis/TextStatistics.h"

class QComboBox;
class QTableWidget;

class StatisticsWindow : public QDialog {
  Q_OBJECT
 public:
  // `source` names the text ("Input text", a file name); `chooseSavePath` asks where to save
  // the CSV (an empty path: cancelled).
  StatisticsWindow(TextStatistics statistics, const QString& source, const QString& modelName,
                   std::function<QString(QWidget*)> chooseSavePath, QWidget* parent = nullptr);

  const TextStatistics& statistics() const { return statistics_; }

 public slots:
  void copyAsTable();
  void saveAsCsv();

 private:
  QWidget* figures();
  QWidget* lemmas();
  void showLemmasOf(int part);

  TextStatistics statistics_;
  std::function<QString(QWidget*)> chooseSavePath_;
  QComboBox* partChoice_ = nullptr;
  QTableWidget* lemmaTable_ = nullptr;
};
