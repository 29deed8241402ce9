// Tags one document again to learn the words of its tagged file, for its statistics.
#pragma once

#include <QString>

#include "analysis/TaggedText.h"
#include "jobs/JobParams.h"
#include "jobs/JobWorker.h"

class FileStatisticsJob : public JobWorker {
  Q_OBJECT
 public:
  // `path` is read as the file job reads it and tagged with `nlp`, its lines as the file job
  // takes them (`replaceLineEndings`).
  FileStatisticsJob(NlpPipeline nlp, QString path, bool replaceLineEndings);

 public slots:
  // Emits signalAnalysis (or a warning when the file cannot be read or tagged), the time and
  // finished.
  void start() override;

 signals:
  void signalAnalysis(TaggedTextPtr analysis, const QString& path);

 private:
  NlpPipeline nlp_;
  QString path_;
  bool replaceLineEndings_;
};
