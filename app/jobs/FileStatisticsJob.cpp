/*
 * Reads one document as the file job does and runs it through the text job's tagging, keeping only
 * the surface words. The resulting analysis goes out through signalAnalysis. The local Tagger
 * checks the job's stop request before each engine call and throws Stopped, which start() catches
 * to end as stopped. Any other exception becomes a warning. start() always ends with signalTime
 * and signalFinished.
 */
#include "jobs/FileStatisticsJob.h"

#include <QDir>

#include "jobs/SingleTextProcessor.h"
#include "jobs/TextToTag.h"

namespace {

// The text job's tagging, ended by a stop request of the job that runs it.
class Tagger : public SingleTextProcessor {
 public:
  Tagger(SingleTextProcessorParams params, const JobWorker& job)
      : SingleTextProcessor(std::move(params)), job_(job) {}
  struct Stopped {};

 protected:
  std::vector<parlune::Token> tokenize(std::string_view text) const override {
    // Thrown rather than returned, so a stop leaves get_results() at once; only start() catches
    // it.
    if (job_.stopRequested()) throw Stopped();
    return SingleTextProcessor::tokenize(text);
  }

 private:
  const JobWorker& job_;
};

}  // namespace

FileStatisticsJob::FileStatisticsJob(NlpPipeline nlp, QString path, bool replaceLineEndings)
    : nlp_(std::move(nlp)), path_(std::move(path)), replaceLineEndings_(replaceLineEndings) {
  // Registers TaggedTextPtr so that signalAnalysis can carry it through a queued connection across
  // threads.
  qRegisterMetaType<TaggedTextPtr>();
}

void FileStatisticsJob::start() {
  QElapsedTimer timer;
  timer.start();
  emit signalProgress(0);
  ReadControl control;
  control.stopRequested = [this] { return stopRequested(); };
  const DocumentContent document = textToTag(path_, *nlp_, control);
  Ending ending = Ending::Done;
  // Checked before the read error, so a read cut short by a stop counts as stopped, not failed.
  if (stopRequested()) {
    ending = Ending::Stopped;
  } else if (!document.error.isEmpty()) {
    emit signalWarning(QStringLiteral("The file %1 could not be read.\n\n%2")
                           .arg(QDir::toNativeSeparators(path_), document.error));
    ending = Ending::Failed;
  } else {
    // Only the words are needed: the text job's formatting of the surface texts is the
    // cheapest that records them.
    Tagger tagger({nlp_, {QStringLiteral("text")}, QStringLiteral("horizontal"),
                   replaceLineEndings_, document.content},
                  *this);
    try {
      tagger.get_results();
      emit signalAnalysis(tagger.analysis(), path_);
      emit signalProgress(100);
    } catch (const Tagger::Stopped&) {
      ending = Ending::Stopped;
    } catch (const std::exception& e) {
      emit signalWarning(QStringLiteral("The file %1 could not be tagged.\n\nError: %2")
                             .arg(QDir::toNativeSeparators(path_), QString::fromStdString(e.what())));
      ending = Ending::Failed;
    }
  }
  emitTime(timer, ending);
  emit signalFinished();
}
