/*
 * Tags a list of documents one after the other, each written to its own output file. start()
 * drives the loop: for each file it makes the output folder, reads the document, writes its tagged
 * lines piece by piece through tagLine and checks its language. Read errors and language
 * mismatches are gathered and reported once at the end. A save failure or a stop ends the loop at
 * once. Progress comes from progressPlan at file boundaries and from progressAt inside a file, and
 * it never goes back.
 */
#include "jobs/MultiTextProcessor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <system_error>

#include "documents/get_content.h"
#include "helpers/FileIO.h"
#include "helpers/LineSeparator.h"
#include "jobs/LineTagger.h"
#include "jobs/OutputNames.h"
#include "jobs/TextToTag.h"
#include "models/TextLanguage.h"

namespace {

// Creates `folder` (one level) unless it is already a folder, and notes it in `created` when
// it made it; on failure fills `problem`.
bool ensureFolder(const QString& folder, QStringList& created, QString& problem) {
  // When the folder already exists, nothing is noted, so a stopped job never removes a folder it
  // did not make.
  if (QFileInfo(folder).isDir()) return true;
#ifdef Q_OS_WIN
  const std::filesystem::path native(folder.toStdWString());
#else
  const std::filesystem::path native(QFile::encodeName(folder).toStdString());
#endif
  std::error_code error;
  if (std::filesystem::create_directory(native, error)) {
    created << folder;
    return true;
  }
  // Another process may have made the folder in between; a folder is accepted whoever created it.
  if (QFileInfo(folder).isDir()) return true;
  // create_directory returns false with no error when something that is not a folder has the name;
  // file_exists then supplies the message.
  if (!error) error = std::make_error_code(std::errc::file_exists);
  problem =
      QStringLiteral("the folder %1 cannot be created: %2")
          .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(error.message().c_str()));
  return false;
}

QString saveFailure(const QString& outputPath, const QString& problem) {
  return QStringLiteral(
             "A problem was encountered trying to save the results to the following "
             "file:\n%1\n\nError: %2\n\nThe processing was stopped at this point.")
      .arg(QDir::toNativeSeparators(outputPath), problem);
}

// The name the window lists for a written input, with the encoding a legacy text file was
// read in, where the output went when its name is not <stem>.txt, and the language it looks
// like when that is not the model's.
QString resultName(const QString& input, const QString& output, const QString& encoding,
                   const QString& otherLanguage) {
  QStringList notes;
  if (!encoding.isEmpty()) notes << QStringLiteral("read as %1").arg(encoding);
  if (!otherLanguage.isEmpty())
    notes << QStringLiteral("looks %1").arg(text_language::languageName(otherLanguage));
  const QString written = QFileInfo(output).fileName();
  if (written != FileIO::stem(input) + QStringLiteral(".txt"))
    notes << QStringLiteral("saved as %1/%2").arg(taggedFolderName(), written);
  const QString name = QFileInfo(input).fileName();
  return notes.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, notes.join(QStringLiteral("; ")));
}

// Writes `text` with the platform's line separator for every line feed.
bool writeText(QSaveFile& file, QString text, QString& problem) {
  if (lineSeparator() != QLatin1String("\n")) text.replace(QLatin1Char('\n'), lineSeparator());
  const QByteArray bytes = text.toUtf8();
  // The UTF-8 is written in one call; a short write counts as a failure, reported with the file's
  // error text.
  if (file.write(bytes) == bytes.size()) return true;
  problem = file.errorString();
  return false;
}

// Share of a document's progress given to reading it, when its reader reports pages.
constexpr double kReadShare = 0.3;

}  // namespace

MultiTextProcessor::MultiTextProcessor(MultiTextProcessorParams params)
    : Params(std::move(params)), formatter_(Params.display_order, Params.display_format) {}

// Pairs of (percent, file index); the percent is emitted just as that file starts. E.g. 25 files
// give interval 2 and pairs (10,2), (20,4) … (120,24); 4 files give (25,1), (50,2), (75,3).
QList<QPair<int, int>> MultiTextProcessor::progressPlan(int fileCount) {
  QList<QPair<int, int>> plan;
  if (fileCount >= 10) {
    // Every tenth of the list, 10 more; with a remainder the values go past 100.
    const int interval = fileCount / 10;
    for (int i = interval, j = 1; i < fileCount; i += interval, ++j) plan.append({10 * j, i});
  } else {
    // Fewer than ten files: the share of files done.
    for (int i = 1; i < fileCount; ++i) plan.append({i * 100 / fileCount, i});
  }
  return plan;
}

double MultiTextProcessor::progressAt(double filesDone, int fileCount) {
  // Uses the same scale as progressPlan, so a part of a file lies between its plan values: with 25
  // files, 3.5 done gives 10·3.5/2 = 17.5.
  if (fileCount >= 10) return 10.0 * filesDone / (fileCount / 10);
  return fileCount > 0 ? filesDone * 100.0 / fileCount : 0.0;
}

std::vector<parlune::Token> MultiTextProcessor::tokenize(std::string_view text) const {
  return (*Params.nlp)(text);
}

QString MultiTextProcessor::otherLanguage(const QString& content) const {
  if (!Params.identifier || Params.model_language.isEmpty()) return {};
  const parlune::LanguageGuess guess = text_language::guess(Params.identifier.get(), content);
  const QString language = QString::fromStdString(guess.language);
  return language == Params.model_language ? QString() : language;
}

DocumentContent MultiTextProcessor::readInput(const QString& input,
                                              const std::function<void(double)>& progress) {
  ReadControl control;
  control.stopRequested = [this] { return stopRequested(); };
  control.progress = progress;
  return textToTag(input, *Params.nlp, control);
}

MultiTextProcessor::Outcome MultiTextProcessor::writeTagged(
    const QString& content, const QString& outputPath, QString& problem,
    const std::function<void(double)>& progress) {
  // QSaveFile writes to a temporary file and replaces the output only at commit(), so a stopped or
  // failed write leaves any earlier output as it was.
  QSaveFile file(outputPath);
  if (!file.open(QIODevice::WriteOnly)) {
    problem = file.errorString();
    return Outcome::Failed;
  }
  const Tokenize tokenize = [this](std::string_view text) { return this->tokenize(text); };
  bool failed = false;
  // Writes each formatted piece as it comes; stops at a stop request or a write failure.
  auto writeLine = [&](QStringView line, qsizetype lineStart) {
    const bool complete =
        tagLine(line, tokenize, formatter_, [&](const QString& text, qsizetype done) {
          if (!writeText(file, text, problem)) {
            failed = true;
            return false;
          }
          // The share of characters done, guarded against empty content: a piece ending at 500 in
          // a line starting at 1500, out of 4000, gives 0.5.
          if (!content.isEmpty()) progress(double(lineStart + done) / content.size());
          return !stopRequested();
        });
    if (!complete) return false;
    // The line separator follows the last piece, so every written line ends with one.
    failed = !writeText(file, lineSeparator(), problem);
    return !failed;
  };
  try {
    if (Params.replace_line_endings) {
      QString oneLine = content;
      // Each match of lineBreakRuns() becomes one blank, and the whole content is tagged as a
      // single line starting at 0.
      oneLine.replace(lineBreakRuns(), QStringLiteral(" "));
      if (!writeLine(oneLine, 0)) return failed ? Outcome::Failed : Outcome::Stopped;
    } else {
      // Every single CR and every single LF ends a line of its own.
      int from = 0;
      for (;;) {
        if (stopRequested()) return Outcome::Stopped;  // the temporary file is discarded
        int end = from;
        // Thus "a\r\nb" gives three lines: "a", an empty one and "b".
        while (end < content.size() && content[end] != QLatin1Char('\n') &&
               content[end] != QLatin1Char('\r'))
          ++end;
        if (!writeLine(QStringView(content).mid(from, end - from), from))
          return failed ? Outcome::Failed : Outcome::Stopped;
        // Content ending in a line break runs once more on the empty rest and so ends with an
        // empty written line; empty content writes one empty line.
        if (end == content.size()) break;
        from = end + 1;
      }
    }
  } catch (const std::exception& e) {
    problem = QString::fromStdString(e.what());
    return Outcome::Failed;
  }
  // A stop seen after the last piece still discards the file, because commit() is not reached.
  if (stopRequested()) return Outcome::Stopped;
  if (!file.commit()) {
    problem = file.errorString();
    return Outcome::Failed;
  }
  return Outcome::Written;
}

void MultiTextProcessor::start() {
  QElapsedTimer timer;
  timer.start();
  emit signalProgress(0);

  const int fileCount = Params.user_files.size();
  const QList<QPair<int, int>> plan = progressPlan(fileCount);
  OutputNames outputs;
  QStringList createdFolders;
  int nextPlanned = 0;
  int lastProgress = 0;
  QStringList readErrors;
  QStringList otherLanguages;  // "<path>: looks <language>"
  bool stopped = false, failed = false;

  for (int i = 0; i < fileCount; ++i) {
    if (stopRequested()) {
      stopped = true;
      break;
    }
    // A plan value is emitted as file i starts; lastProgress then keeps inFile from going below
    // it.
    if (nextPlanned < plan.size() && plan[nextPlanned].second == i) {
      lastProgress = plan[nextPlanned++].first;
      emit signalProgress(lastProgress);
    }
    // Inside a file the bar moves on with the share done, short of the next file's value.
    double readShare = 0;
    auto inFile = [&](double share) {
      // Only rising whole percentages are emitted; a share of 1 or more is left to the next plan
      // value or the final 100.
      if (share >= 1) return;
      const int value = static_cast<int>(std::floor(progressAt(i + share, fileCount)));
      if (value <= lastProgress) return;
      lastProgress = value;
      emit signalProgress(value);
    };

    const QString& input = Params.user_files[i];
    QString problem;
    // On failure, the name claimed for the output appears in the warning, and the loop ends as
    // failed.
    if (!ensureFolder(OutputNames::folderOf(input), createdFolders, problem)) {
      emit signalWarning(saveFailure(outputs.claim(input), problem));
      failed = true;
      break;
    }
    const DocumentContent document = readInput(input, [&](double share) {
      // Runs only when the reader reports pages. Reading then takes the first 30% of the file's
      // span and writing the rest; otherwise writing takes all of it.
      readShare = kReadShare;
      inFile(share * kReadShare);
    });
    // Checked before the read error, so a read cut short by a stop is not listed as unreadable.
    if (stopRequested()) {
      stopped = true;
      break;
    }
    if (!document.error.isEmpty()) {
      readErrors << input + QLatin1Char('\n') + document.error;
      continue;
    }
    const QString output = outputs.claim(input);
    const Outcome outcome = writeTagged(document.content, output, problem, [&](double share) {
      inFile(readShare + share * (1 - readShare));
    });
    if (outcome == Outcome::Stopped) {
      stopped = true;
      break;
    }
    if (outcome == Outcome::Failed) {
      emit signalWarning(saveFailure(output, problem));
      failed = true;
      break;
    }
    const QString language = otherLanguage(document.content);
    if (!language.isEmpty())
      otherLanguages << QStringLiteral("%1: looks %2")
                            .arg(QDir::toNativeSeparators(input), text_language::languageName(language));
    emit signalResult(resultName(input, output, document.encoding, language));
  }
  // A stopped job leaves no empty output folder of its own behind.
  if (stopped)
    for (const QString& folder : createdFolders) QDir().rmdir(folder);

  // Read errors are reported once after the loop, even when it stopped or failed.
  if (readErrors.size() == 1)
    emit signalWarningScroll(
        QStringLiteral("The following file could not be read.\nSee the error report below."),
        readErrors.first());
  else if (readErrors.size() > 1)
    emit signalWarningScroll(
        QStringLiteral("The following files could not be read.\nSee the error report below."),
        readErrors.join(QStringLiteral("\n\n")));
  if (!otherLanguages.isEmpty())
    emit signalWarningScroll(
        QStringLiteral("%1 tagged with the %2 model look%3 like another language.\n"
                       "A model of the file's own language tags it better; see the list below.")
            .arg(otherLanguages.size() == 1 ? QStringLiteral("One file")
                                            : QStringLiteral("%1 files").arg(otherLanguages.size()),
                 text_language::languageName(Params.model_language),
                 otherLanguages.size() == 1 ? QStringLiteral("s") : QString()),
        otherLanguages.join(QLatin1Char('\n')));
  // A stopped job leaves the bar where it was; a failed one still reaches 100.
  if (!stopped) emit signalProgress(100);
  emitTime(timer, stopped ? Ending::Stopped : failed ? Ending::Failed : Ending::Done);
  emit signalFinished();
}
