/*
 * Tags the text job's input in a single worker call. start times the run and calls get_results,
 * which either joins all lines or splits them into rows. Each row goes through formatRow, which
 * hands pieces to tagLine together with the engine call and the formatter, while a
 * TaggedTextBuilder records where each word falls in the result. The finished analysis is kept in
 * analysis_ and emitted just before the result; a stop request noticed in the piece callback ends
 * the run with an empty result.
 */
#include "jobs/SingleTextProcessor.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include "helpers/LineSeparator.h"
#include "jobs/LineTagger.h"

SingleTextProcessor::SingleTextProcessor(SingleTextProcessorParams params)
    : Params(std::move(params)), formatter_(Params.display_order, Params.display_format) {
  // Registration lets TaggedTextPtr travel through queued signal connections between threads.
  qRegisterMetaType<TaggedTextPtr>();
}

std::vector<parlune::Token> SingleTextProcessor::tokenize(std::string_view text) const {
  return (*Params.nlp)(text);
}

bool SingleTextProcessor::formatRow(const QString& text, QString& out,
                                    TaggedTextBuilder* words) const {
  PieceTokens tokensOf;
  if (words)
    tokensOf = [&](const std::vector<parlune::Token>& tokens,
                   const std::vector<FormattedItem>& items) {
      // out.size() is taken before the piece is appended, so it is the offset where this piece's
      // items start in the whole result.
      words->addPiece(tokens, items, out.size());
    };
  return tagLine(
      text, [this](std::string_view piece) { return tokenize(piece); }, formatter_,
      [&](const QString& piece, qsizetype) {
        out += piece;
        // Returning false makes tagLine stop, and formatRow then reports false.
        return !stopRequested();
      },
      kPieceBytes, tokensOf);
}

QString SingleTextProcessor::process_text_line(const QString& text) const {
  QString out;
  formatRow(text, out);
  return out;
}

QString SingleTextProcessor::get_results() {
  // Cleared first, so a stopped or failed run leaves no analysis from an earlier run.
  analysis_.reset();
  const parlune::ModelInfo& model = Params.nlp->info();
  TaggedTextBuilder words(QString::fromStdString(model.name), model.lang);
  QString result;
  if (Params.replace_line_endings) {
    QString text = Params.text;
    // Every run of line breaks becomes a single space, so the whole text is tagged as one row.
    text.replace(lineBreakRuns(), QStringLiteral(" "));
    if (!formatRow(text, result, &words)) return QString();
  } else {
    const QStringList rows = Params.text.split(lineBreakRuns());
    for (int i = 0; i < rows.size(); ++i) {
      // The separator goes only between rows, never after the last one.
      if (i) result += lineSeparator();
      if (!formatRow(rows[i], result, &words)) return QString();
    }
  }
  // The builder is given the final length of the result.
  analysis_ = words.finish(result.size());
  return result;
}

void SingleTextProcessor::start() {
  QElapsedTimer timer;
  timer.start();
  emit signalProgress(-1);
  try {
    QString result = get_results();
    if (!stopRequested()) {
      emit signalAnalysis(analysis_);
      emit signalResult(result);
      emit signalProgress(100);
    }
  } catch (const std::exception& e) {
    emit signalWarning(QStringLiteral("The text could not be tagged.\n\nError: %1")
                           .arg(QString::fromStdString(e.what())));
  }
  emitTime(timer, stopRequested());
  emit signalFinished();
}
