// The file job: tags every listed document into tagged/<stem>.txt beside it.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "jobs/JobParams.h"
#include "jobs/JobWorker.h"

class QSaveFile;
class SingleTextProcessor;

class MultiTextProcessor : public JobWorker {
  Q_OBJECT
 public:
  explicit MultiTextProcessor(MultiTextProcessorParams params);

  // The output folder of an input: <folder of input>/tagged.
  static QString outputFolder(const QString& inputPath);
  // The output file of each input, in list order: tagged/<stem>.txt, or, when an earlier
  // input of the list already has that name, tagged/<name with suffix>.txt
  // (notes.txt and notes.pdf give notes.txt and notes.pdf.txt), so that no output of a job
  // overwrites another.
  static QStringList outputPaths(const QStringList& inputPaths);

  // The progress values the job emits inside its loop for `fileCount` files, paired with the
  // number of the file (from 0) that each one precedes.
  static QList<QPair<int, int>> progressPlan(int fileCount);

  const MultiTextProcessorParams Params;

 public slots:
  // Runs the whole job: signalResult with each written file's name; signalWarning and a stop
  // at the first file that cannot be written; signalWarningScroll with every unreadable file
  // after the loop; then progress 100 (unless stopped), the time and signalFinished.
  void start() override;

 protected:
  // The line formatter of this job: a SingleTextProcessor on this job's settings that is
  // never started and only serves process_text_line.
  virtual std::unique_ptr<SingleTextProcessor> makeFormatter() const;

 private:
  enum class Outcome { Written, Failed, Stopped };
  // Tags `content` into `outputPath`, through a temporary file that replaces the output file
  // only when complete. On failure fills `problem`.
  Outcome writeTagged(const SingleTextProcessor& formatter, QString content,
                      const QString& outputPath, QString& problem);
  bool writeLine(QSaveFile& file, QString line, QString& problem);
};
