// The text job: tags the typed text and hands back the formatted result.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "analysis/TaggedText.h"

#include "jobs/JobParams.h"
#include "jobs/JobWorker.h"
#include "jobs/TokenFormatter.h"

class SingleTextProcessor : public JobWorker {
  Q_OBJECT
 public:
  explicit SingleTextProcessor(SingleTextProcessorParams params);

  // The tagged text for Params.text; an empty string when a stop was requested.
  QString get_results();
  // What the last get_results learned about the words of its result; null before it.
  TaggedTextPtr analysis() const { return analysis_; }
  // The formatted tokens of one string (a long one tagged in pieces, see tagLine). Throws
  // parlune::Error when the engine fails.
  QString process_text_line(const QString& text) const;

  const SingleTextProcessorParams Params;

 public slots:
  // Emits progress -1, the words of the result (signalAnalysis), the result, progress 100, the time and finished. A stop request
  // ends the job within a piece of text with no result and the time labelled "Stopped"; an
  // engine failure becomes a warning. Either way the time and signalFinished follow.
  void start() override;

 signals:
  // The words of the result, just before signalResult.
  void signalAnalysis(TaggedTextPtr analysis);

 protected:
  // The engine's tokens for one string (the one place the job calls the engine).
  virtual std::vector<parlune::Token> tokenize(std::string_view text) const;

 private:
  // Formats `text` into `out`, its words into `words` when given; false when a stop request
  // cut it short.
  bool formatRow(const QString& text, QString& out, TaggedTextBuilder* words = nullptr) const;

  const TokenFormatter formatter_;
  TaggedTextPtr analysis_;
};
