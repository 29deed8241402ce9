// View > Text Statistics: the statistics of the last text-mode result, or of a file of the
// last file job (tagged again for its words), each in a window of its own.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

#include "analysis/TaggedText.h"
#include "jobs/JobParams.h"

class FileIOGUI;
class JobRunner;
class OutputColours;
class StatisticsWindow;
class QWidget;

class StatisticsMenu : public QObject {
  Q_OBJECT
 public:
  StatisticsMenu(QWidget* window, const OutputColours& output, JobRunner& jobs,
                 FileIOGUI& fileDialogs, QObject* parent = nullptr);

  // Notes the files, model and line-ending choice of a file job that starts.
  void noteFileJob(const MultiTextProcessorParams& params);

  // Asks which of the last file job's files to show; an empty text when cancelled. Tests
  // replace it.
  std::function<QString(QWidget* parent, const QStringList& files)> chooseFile;

  // The window opened last; null before one is opened or once it is closed.
  StatisticsWindow* lastWindow() const;

 public slots:
  // The statistics of the text mode's result (`textMode`) or of a file of the last file job.
  void show(bool textMode);

 signals:
  void opened(StatisticsWindow* window);

 private:
  void open(const TaggedText& words, const QString& source);
  void showFile(const QString& path);

  QWidget* window_;
  const OutputColours& output_;
  JobRunner& jobs_;
  FileIOGUI& fileDialogs_;
  NlpPipeline fileModel_;
  QStringList files_;
  bool replaceLineEndings_ = false;
  QPointer<StatisticsWindow> last_;
};
