#include "jobs/SingleTextProcessor.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include "helpers/LineSeparator.h"

namespace {

const QString& field(const parlune::Token& token, const QString& key, QString& buffer) {
  const std::string* value = &token.text;
  if (key == QLatin1String("lemma"))
    value = &token.lemma;
  else if (key == QLatin1String("pos"))
    value = &token.pos;
  else if (key == QLatin1String("tag"))
    value = &token.tag;
  buffer = QString::fromStdString(*value);
  return buffer;
}

}  // namespace

SingleTextProcessor::SingleTextProcessor(SingleTextProcessorParams params)
    : Params(std::move(params)) {}

std::vector<parlune::Token> SingleTextProcessor::tokenize(const std::string& text) const {
  return (*Params.nlp)(text);
}

QString SingleTextProcessor::process_text_line(const QString& text) const {
  const bool horizontal = Params.display_format == QLatin1String("horizontal");
  const QChar fieldSep = horizontal ? QLatin1Char('_') : QLatin1Char('\t');
  const QChar tokenSep = horizontal ? QLatin1Char(' ') : QLatin1Char('\n');
  const std::vector<parlune::Token> tokens = tokenize(text.toStdString());
  QString out;
  QString buffer;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (i) out += tokenSep;
    for (int k = 0; k < Params.display_order.size(); ++k) {
      if (k) out += fieldSep;
      out += field(tokens[i], Params.display_order[k], buffer);
    }
  }
  return out;
}

QString SingleTextProcessor::get_results() {
  if (Params.replace_line_endings) {
    QString text = Params.text;
    text.replace(lineBreakRuns(), QStringLiteral(" "));
    return process_text_line(text);
  }
  const QStringList rows = Params.text.split(lineBreakRuns());
  QStringList formatted;
  formatted.reserve(rows.size());
  for (const QString& row : rows) {
    if (stopRequested()) return QString();
    formatted << process_text_line(row);
  }
  return formatted.join(lineSeparator());
}

void SingleTextProcessor::start() {
  QElapsedTimer timer;
  timer.start();
  emit signalProgress(-1);
  try {
    QString result = get_results();
    if (!stopRequested()) {
      emit signalResult(result);
      emit signalProgress(100);
    }
  } catch (const std::exception& e) {
    emit signalWarning(QStringLiteral("The text could not be tagged.\n\nError: %1")
                           .arg(QString::fromStdString(e.what())));
  }
  emit signalTime(QStringLiteral("Time taken"), timer.nsecsElapsed() / 1e9);
  emit signalFinished();
}
