// The file job: tags every listed document into tagged/<stem>.txt beside it.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <string_view>
#include <vector>

#include "documents/get_content.h"
#include "jobs/JobParams.h"
#include "jobs/JobWorker.h"
#include "jobs/TokenFormatter.h"

class QSaveFile;

class MultiTextProcessor : public JobWorker {
  Q_OBJECT
 public:
  explicit MultiTextProcessor(MultiTextProcessorParams params);

  // The progress values the job emits between files for `fileCount` files, paired with the
  // number of the file (from 0) that each one precedes.
  static QList<QPair<int, int>> progressPlan(int fileCount);
  // The progress value after `filesDone` files (fractions inside a file), in step with
  // progressPlan at whole files.
  static double progressAt(double filesDone, int fileCount);

  const MultiTextProcessorParams Params;

 public slots:
  // Runs the whole job: signalResult with each written file's name (and the encoding a legacy
  // text file was read in, the output's name when it is not <stem>.txt, and the language the
  // file looks like when it is not the model's); signalWarning and a stop at the first file
  // that cannot be written; signalWarningScroll with every unreadable file after the loop,
  // then with every file written that looks like another language; then progress 100 (unless stopped), the time (labelled as stopped on
  // an error after a write failure) and signalFinished. Each file read takes the next output
  // name (OutputNames); one that cannot be read takes none. A stop removes the output folders
  // the job created and left empty. Inside a long file the progress moves with the pages read
  // and the text tagged.
  void start() override;

 protected:
  // The engine call for one piece of text (the one place the job calls the engine).
  virtual std::vector<parlune::Token> tokenize(std::string_view text) const;

 private:
  enum class Outcome { Written, Failed, Stopped };
  // Tags `content` into `outputPath`, through a temporary file that replaces the output file
  // only when complete. `progress` gets the share of the content done. On failure fills
  // `problem`.
  Outcome writeTagged(const QString& content, const QString& outputPath, QString& problem,
                      const std::function<void(double)>& progress);
  // The code of the language `content` clearly is when that is not the model's; else empty.
  QString otherLanguage(const QString& content) const;
  // The content of one input as the job tags it (words split at PDF line ends joined).
  DocumentContent readInput(const QString& input, const std::function<void(double)>& progress);

  const TokenFormatter formatter_;
};
