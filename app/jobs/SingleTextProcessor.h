// The text job: tags the typed text and hands back the formatted result.
#pragma once

#include "jobs/JobParams.h"
#include "jobs/JobWorker.h"

class SingleTextProcessor : public JobWorker {
  Q_OBJECT
 public:
  explicit SingleTextProcessor(SingleTextProcessorParams params);

  // The tagged text for Params.text; an empty string when a stop was requested.
  QString get_results();
  // The formatted tokens of one string. Throws parlune::Error when the engine fails.
  QString process_text_line(const QString& text) const;

  const SingleTextProcessorParams Params;

 public slots:
  // Emits progress -1, the result, progress 100, the time and finished. A stop request
  // ends the job after the current row with no result; an engine failure becomes a
  // warning. Either way the time and signalFinished follow.
  void start() override;

 protected:
  // The engine's tokens for one string (the one place the job calls the engine).
  virtual std::vector<parlune::Token> tokenize(const std::string& text) const;
};
