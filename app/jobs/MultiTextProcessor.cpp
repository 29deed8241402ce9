#include "jobs/MultiTextProcessor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <exception>
#include <filesystem>
#include <system_error>

#include "documents/get_content.h"
#include "helpers/FileIO.h"
#include "helpers/LineSeparator.h"
#include "jobs/SingleTextProcessor.h"

namespace {

// Creates `folder` (one level) unless it is already a folder; on failure fills `problem`.
bool ensureFolder(const QString& folder, QString& problem) {
  if (QFileInfo(folder).isDir()) return true;
#ifdef Q_OS_WIN
  const std::filesystem::path native(folder.toStdWString());
#else
  const std::filesystem::path native(QFile::encodeName(folder).toStdString());
#endif
  std::error_code error;
  if (std::filesystem::create_directory(native, error) || QFileInfo(folder).isDir()) return true;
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

// The name the window lists for a written input; one whose output had to take a longer name
// says where it went.
QString resultName(const QString& input, const QString& output) {
  const QString name = QFileInfo(input).fileName();
  const QString written = QFileInfo(output).fileName();
  if (written == FileIO::stem(input) + QStringLiteral(".txt")) return name;
  return QStringLiteral("%1 (saved as %2/%3)").arg(name, taggedFolderName(), written);
}

}  // namespace

MultiTextProcessor::MultiTextProcessor(MultiTextProcessorParams params)
    : Params(std::move(params)) {}

QString MultiTextProcessor::outputFolder(const QString& inputPath) {
  return QDir(QFileInfo(inputPath).path()).filePath(taggedFolderName());
}

QStringList MultiTextProcessor::outputPaths(const QStringList& inputPaths) {
  // Output paths compared as the file system compares names.
  auto key = [](const QString& path) {
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return clean.toLower();
#else
    return clean;
#endif
  };
  QSet<QString> taken;
  QStringList paths;
  paths.reserve(inputPaths.size());
  for (const QString& input : inputPaths) {
    const QDir folder(outputFolder(input));
    const QString name = QFileInfo(input).fileName();
    QString path = folder.filePath(FileIO::stem(input) + QStringLiteral(".txt"));
    if (taken.contains(key(path))) path = folder.filePath(name + QStringLiteral(".txt"));
    for (int n = 2; taken.contains(key(path)); ++n)
      path = folder.filePath(QStringLiteral("%1 (%2).txt").arg(name).arg(n));
    taken.insert(key(path));
    paths << path;
  }
  return paths;
}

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

std::unique_ptr<SingleTextProcessor> MultiTextProcessor::makeFormatter() const {
  return std::make_unique<SingleTextProcessor>(SingleTextProcessorParams{
      Params.nlp, Params.display_order, Params.display_format, Params.replace_line_endings, {}});
}

bool MultiTextProcessor::writeLine(QSaveFile& file, QString line, QString& problem) {
  // Vertical layout: the token lines end with the platform's separator too.
  if (lineSeparator() != QLatin1String("\n")) line.replace(QLatin1Char('\n'), lineSeparator());
  line += lineSeparator();
  const QByteArray bytes = line.toUtf8();
  if (file.write(bytes) == bytes.size()) return true;
  problem = file.errorString();
  return false;
}

MultiTextProcessor::Outcome MultiTextProcessor::writeTagged(const SingleTextProcessor& formatter,
                                                            QString content,
                                                            const QString& outputPath,
                                                            QString& problem) {
  QSaveFile file(outputPath);
  if (!file.open(QIODevice::WriteOnly)) {
    problem = file.errorString();
    return Outcome::Failed;
  }
  try {
    if (Params.replace_line_endings) {
      content.replace(lineBreakRuns(), QStringLiteral(" "));
      if (!writeLine(file, formatter.process_text_line(content), problem)) return Outcome::Failed;
    } else {
      // Every single CR and every single LF ends a line of its own.
      int from = 0;
      for (;;) {
        if (stopRequested()) return Outcome::Stopped;  // the temporary file is discarded
        int end = from;
        while (end < content.size() && content[end] != QLatin1Char('\n') &&
               content[end] != QLatin1Char('\r'))
          ++end;
        if (!writeLine(file, formatter.process_text_line(content.mid(from, end - from)), problem))
          return Outcome::Failed;
        if (end == content.size()) break;
        from = end + 1;
      }
    }
  } catch (const std::exception& e) {
    problem = QString::fromStdString(e.what());
    return Outcome::Failed;
  }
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

  const QList<QPair<int, int>> plan = progressPlan(Params.user_files.size());
  const QStringList outputs = outputPaths(Params.user_files);
  int nextProgress = 0;

  const std::unique_ptr<SingleTextProcessor> formatter = makeFormatter();
  QStringList readErrors;
  bool stopped = false;

  for (int i = 0; i < Params.user_files.size(); ++i) {
    if (stopRequested()) {
      stopped = true;
      break;
    }
    if (nextProgress < plan.size() && plan[nextProgress].second == i)
      emit signalProgress(plan[nextProgress++].first);

    const QString& input = Params.user_files[i];
    const QString& output = outputs[i];
    QString problem;
    if (!ensureFolder(outputFolder(input), problem)) {
      emit signalWarning(saveFailure(output, problem));
      break;
    }
    DocumentContent document = get_content(input);
    if (!document.error.isEmpty()) {
      readErrors << input + QLatin1Char('\n') + document.error;
      continue;
    }
    const Outcome outcome = writeTagged(*formatter, std::move(document.content), output, problem);
    if (outcome == Outcome::Stopped) {
      stopped = true;
      break;
    }
    if (outcome == Outcome::Failed) {
      emit signalWarning(saveFailure(output, problem));
      break;
    }
    emit signalResult(resultName(input, output));
  }

  if (readErrors.size() == 1)
    emit signalWarningScroll(
        QStringLiteral("The following file could not be read.\nSee the error report below."),
        readErrors.first());
  else if (readErrors.size() > 1)
    emit signalWarningScroll(
        QStringLiteral("The following files could not be read.\nSee the error report below."),
        readErrors.join(QStringLiteral("\n\n")));
  if (!stopped) emit signalProgress(100);
  emit signalTime(QStringLiteral("Time taken"), timer.nsecsElapsed() / 1e9);
  emit signalFinished();
}
